/*
 * Follows a place search from the typed text to the posted location, against a loopback server
 * that answers in place of the places service. A test fills `answers` and sets the routes first,
 * then opens the screen and types, because the route handler looks each text up as its request
 * comes in. A chosen place leaves the screen as a kWeatherLocationAdded notification, which the
 * fixture's observer gathers in `posted`. The screen is presented over a plain root, so that its
 * closing can be seen from the root having no presented controller.
 */
#include "idle-screen/UI/HalcrestWeatherLocationSearchViewController.h"

#include <algorithm>
#include <filesystem>

#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "idle-screen/HalcrestPlacesRequests.h"
#include "idle-screen/UI/tests/HalcrestSettingsTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/fixtures/ScopedTrustedCertificate.h"

namespace {

using Reply = kbtest::TestHttpServer::Reply;
constexpr const char* kAutocompletePath = "/maps/api/place/autocomplete/json";
constexpr const char* kDetailsPath = "/maps/api/place/details/json";

// The places service on loopback over TLS, with its host and key in the settings.
class LocationSearchTest : public settingstest::ScreenTest {
 protected:
  // Runs before any screen exists, so the host and key are in the standard defaults when the first
  // request is made. The host includes the port, which the server picks itself.
  LocationSearchTest() {
    defaults->setString(HalcrestPlacesRequests::kAPIKeyDefaultsKey, "test-key");
    defaults->setString(HalcrestPlacesRequests::kHostDefaultsKey,
                        places.address() + ":" + std::to_string(places.port()));
    platform::UserDefaults::setStandard(defaults);
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        kWeatherLocationAdded, [this](const platform::Notification& note) {
          // Null if the sender is of another type; such a notification is passed over. The
          // location is copied, so the checks don't depend on how long the sender lives.
          if (const auto* location = note.senderAs<halcrest::Location>())
            posted.push_back(*location);
        });
  }
  // The standard defaults are let go before their directory is deleted. remove_all() is no error
  // if nothing was ever written there.
  ~LocationSearchTest() override {
    platform::UserDefaults::setStandard(nullptr);
    std::filesystem::remove_all(directory);
  }

  // Presents the screen itself, without the navigation controller that present() adds, so tests
  // can compare it with root->presentedViewController(). Each call makes a new root and screen.
  void open() {
    screen = std::make_shared<HalcrestWeatherLocationSearchViewController>(
        std::make_shared<halcrest::UserSettings>(), halcrest::UserSettingMetadata());
    root = std::make_shared<platform::ViewController>();
    env.window->setRootViewController(root);
    root->presentViewController(screen, false);
    env.run(1);
  }
  // The input is compared with the raw request target, so it must be given as it looks in the URL;
  // plain letters are the same in both.
  void answer(const std::string& input, const std::string& json, int delayMs = 0) {
    answers[input] = {json, delayMs};
  }
  void routeAutocomplete() {
    places.route("GET", kAutocompletePath, [this](const kbtest::TestHttpServer::Request& request) {
      for (const auto& [input, reply] : answers) {
        // The closing "&" makes the match exact: "input=a&" isn't found in "input=ab&types=...",
        // so the answer for "a" never serves "ab". A text without an answer gets the
        // INVALID_REQUEST reply below.
        if (request.target.find("input=" + input + "&") != std::string::npos) {
          auto made = Reply::text(200, reply.first, "application/json");
          made.delayMs = reply.second;
          return made;
        }
      }
      return Reply::text(200, R"({"status":"INVALID_REQUEST"})", "application/json");
    });
  }
  // Replaces the whole text and tells the screen by a direct call, so type("a") and then
  // type("ab") are two changes, each with a search of its own.
  void type(const std::string& text) {
    screen->searchBar()->setText(text);
    screen->searchBarTextDidChange(*screen->searchBar(), text);
  }
  std::vector<std::string> rows() {
    std::vector<std::string> shown;
    auto& table = *screen->tableView();
    env.run(0.5);
    for (int32_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
      const auto cell = table.cellForRowAtIndexPath({0, row});
      shown.push_back(cell ? cell->textLabel()->text() : "?");
    }
    return shown;
  }
  // Hides the base class's requestsTo(method, path), which looks at `backend`; this one counts the
  // requests to `places`.
  size_t requestsTo(const std::string& path) const {
    size_t count = 0;
    for (const auto& request : places.requests()) count += request.path == path;
    return count;
  }

  // The order of these members matters: `trust` is built from the certificate of `places`, and
  // `defaults` from `directory`. The process id in the directory's name keeps test processes
  // running side by side apart.
  kbtest::TestHttpServer places{kbtest::TestHttpServer::Transport::kTls};
  kbtest::ScopedTrustedCertificate trust{places.certificate()};
  std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("halcrest-search-" + std::to_string(::getpid()));
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(directory / "defaults.json");
  std::map<std::string, std::pair<std::string, int>> answers;
  std::vector<halcrest::Location> posted;
  platform::NotificationToken observer;
  std::shared_ptr<HalcrestWeatherLocationSearchViewController> screen;
};

TEST_F(LocationSearchTest, EachTypedTextIsSearchedAndAnswersAddUpInTheOrderTheyArrive) {
  answer("a", R"({"status":"OK","predictions":[{"description":"Accra","place_id":"p-accra"}]})",
         300);
  // Aberdeen comes with a "reference" and no "place_id", to show that the reference then serves as
  // its place id.
  answer("ab", R"({"status":"OK","predictions":[
      {"description":"Abuja","place_id":"p-abuja"},
      {"description":"Aberdeen","reference":"r-aberdeen"}]})");
  routeAutocomplete();
  open();
  EXPECT_EQ(screen->title.get(), "Search for a place");
  EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->searchBar());
  type("a");
  type("ab");
  // One city for "a" and two for "ab": three only if neither answer pushed out the other.
  ASSERT_TRUE(waitFor([&] { return screen->searchLocations().size() == 3; }));
  // Neither answer replaces the other: each adds its cities when it comes (usually "ab" first,
  // as "a" is held back; the network decides).
  const std::vector<std::string> abFirst{"Abuja", "Aberdeen", "Accra"};
  const std::vector<std::string> aFirst{"Accra", "Abuja", "Aberdeen"};
  const auto shown = rows();
  EXPECT_TRUE(shown == abFirst || shown == aFirst) << testing::PrintToString(shown);
  const auto& results = screen->searchLocations();
  // Aberdeen is at index 1 in Abuja, Aberdeen, Accra and at index 2 in Accra, Abuja, Aberdeen.
  EXPECT_EQ(results[shown == abFirst ? 1 : 2].placeID(), "r-aberdeen");
  // Requests are recorded as they are answered.
  const auto expected = std::string(kAutocompletePath) +
                        "?input=a&types=%28cities%29&language=" + plx_preferredLanguageCode() +
                        "&key=test-key";
  const auto requests = places.requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const auto& request) {
    return request.target == expected;
  })) << expected;

  // Clearing the text empties the list without a request. settle() runs the loop for at least 0.3
  // s, time for a stray request to show up in the count.
  const auto sent = requestsTo(kAutocompletePath);
  type("");
  settle();
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(requestsTo(kAutocompletePath), sent);
}

TEST_F(LocationSearchTest, TypedTextCannotAddParametersToTheRequest) {
  routeAutocomplete();
  open();
  type("São Paulo&key=other");
  ASSERT_TRUE(waitFor([&] { return requestsTo(kAutocompletePath) == 1; }));
  const auto target = places.requests().front().target;
  // Each reserved character is percent-encoded: "ã" as its two UTF-8 bytes C3 A3, the space as
  // %20, "&" as %26 and "=" as %3D. The text thus stays one value and its "key=other" doesn't
  // become a parameter.
  EXPECT_NE(target.find("input=S%C3%A3o%20Paulo%26key%3Dother&"), std::string::npos) << target;
}

TEST_F(LocationSearchTest, NoResultIsOneGreyRowThatLeadsNowhere) {
  answer("zz", R"({"status":"ZERO_RESULTS"})");
  routeAutocomplete();
  open();
  type("zz");
  // The message is itself an entry among the results, so the wait is for one location, not none.
  ASSERT_TRUE(waitFor([&] { return screen->searchLocations().size() == 1; }));
  EXPECT_EQ(rows(), std::vector<std::string>{"No place found"});
  EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath({0, 0})->textLabel()->textColor(),
            platform::Color::white(0.4F));
  // Tapping that row must neither ask for details nor close the screen.
  tapRow(*screen->tableView(), {0, 0});
  settle();
  EXPECT_EQ(requestsTo(kDetailsPath), 0u);
  EXPECT_EQ(root->presentedViewController(), screen);
}

TEST_F(LocationSearchTest, ChoosingACityPostsItsSinglePrecisionPlaceAndCloses) {
  answer("par", R"({"status":"OK","predictions":[{"description":"Paris, France","place_id":"p1"},
      {"description":"Parma, Italy","place_id":"p2"}]})");
  routeAutocomplete();
  places.route("GET", kDetailsPath, [](const kbtest::TestHttpServer::Request& request) {
    // Only p1 has coordinates; for p2 the reply is valid JSON with an empty result.
    if (request.target.find("placeid=p1&") != std::string::npos)
      return Reply::text(200,
                         R"({"result":{"geometry":{"location":{"lat":48.858093,"lng":2.294694}}}})",
                         "application/json");
    return Reply::text(200, R"({"result":{}})", "application/json");
  });
  open();
  type("par");
  ASSERT_TRUE(waitFor([&] { return screen->searchLocations().size() == 2; }));
  tapRow(*screen->tableView(), {0, 0});
  ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
  EXPECT_EQ(posted[0].locationname(), "Paris, France");
  // The coordinates pass through a float before they are stored as double, so the value is that of
  // 48.858093F widened again, which differs from the double 48.858093.
  EXPECT_EQ(posted[0].latitude(), static_cast<double>(48.858093F));
  EXPECT_NE(posted[0].latitude(), 48.858093);
  EXPECT_EQ(posted[0].longitude(), static_cast<double>(2.294694F));
  env.run(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);

  // Without coordinates the place still goes, at 0, 0.
  open();
  type("par");
  ASSERT_TRUE(waitFor([&] { return screen->searchLocations().size() == 2; }));
  tapRow(*screen->tableView(), {0, 1});
  // `posted` still holds Paris from the first round, so the second place is the one at index 1.
  ASSERT_TRUE(waitFor([&] { return posted.size() == 2; }));
  EXPECT_EQ(posted[1].locationname(), "Parma, Italy");
  EXPECT_EQ(posted[1].latitude(), 0);
  EXPECT_EQ(posted[1].longitude(), 0);
}

// The cancel handler is called directly; the screen must close and leave `posted` empty.
TEST_F(LocationSearchTest, CancelClosesWithoutPosting) {
  open();
  screen->searchBarCancelButtonClicked(*screen->searchBar());
  env.run(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(posted.empty());
}

}  // namespace
