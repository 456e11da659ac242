/*
 * Turns typed text into a list of places and a tapped place into a posted location, with two
 * rounds of web requests. Each search clears searchLocations_, and the answer refills it through
 * searchAnswered and parsePrediction before the table is reloaded. A tap sends the row's place ID
 * out again, and detailsAnswered posts the coordinates and closes the screen. Both rounds go
 * through fetchJson, whose callbacks hold the controller weakly, so an answer that arrives after
 * the screen is gone is dropped. loadView must have run before the bar is used, since it creates
 * it.
 */
#include "idle-screen/UI/HalcrestWeatherLocationSearchViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "idle-screen/HalcrestPlacesRequests.h"
#include "idle-screen/UI/HalcrestSettingsResources.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "toolbox/VXTHTTPFetcher.h"

namespace {

constexpr const char* kLocationCellIdentifier = "KestrelboxSearchLocation";

using Answer = std::function<void(const platform::Json&)>;

// Fetches the address without the user's authorization and hands on an answer that parses to
// an object; failures end quietly.
void fetchJson(const platform::Url& url, Answer answer) {
  const auto fetcher = VXTHTTPFetcher::fetcherWithRequest(platform::UrlRequest(url));
  fetcher->setShouldFetchInBackground(true);
  fetcher->beginFetchWithCompletionHandler(
      [answer = std::move(answer)](const std::optional<VXTHTTPFetcher::Data>& data,
                                   const std::optional<platform::Error>& error) {
        // The caller hears nothing of a failure, so after a failed details request the screen
        // stays open and the row can be tapped again.
        if (error || !data) return;
        const auto json = platform::parseJson(
            std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), true);
        if (json && json->is_object()) answer(*json);
      });
}

// A missing key and a value that is not a string both give an empty string, so callers cannot tell
// them apart by the result.
std::string stringMember(const platform::Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The number at the path of keys; 0 when any step is missing.
double numberAt(const platform::Json& object, std::initializer_list<const char*> path) {
  // Walks by pointer, so no subtree is copied. With
  // {"result":{"geometry":{"location":{"lat":48.5}}}} the four keys lead to 48.5; without
  // "geometry" the loop ends at the second key with 0. A number written as a string also gives 0.
  const platform::Json* node = &object;
  for (const auto* key : path) {
    if (!node->is_object()) return 0;
    const auto found = node->find(key);
    if (found == node->end()) return 0;
    node = &*found;
  }
  return node->is_number() ? node->get<double>() : 0;
}

}  // namespace

HalcrestWeatherLocationSearchViewController::HalcrestWeatherLocationSearchViewController(
    Settings settings, halcrest::UserSettingMetadata settingMetadata)
    : settings_(std::move(settings)), settingMetadata_(std::move(settingMetadata)) {}

HalcrestWeatherLocationSearchViewController::~HalcrestWeatherLocationSearchViewController() {
  // The bar exists only once loadView has run, hence the null check.
  if (searchBar_) searchBar_->setDelegate({});
}

void HalcrestWeatherLocationSearchViewController::loadView() {
  HalcrestSettingsBaseViewController::loadView();
  title.set(AppLocalizedString("HALCREST_WEATHER_SEARCH_LOCATIONS"));
  auto& table = *tableView();
  searchBar_ = platform::SearchBar::make();
  // The controller owns the bar, so the bar gets only a weak reference back; a strong one would
  // keep both alive.
  searchBar_->setDelegate(weakSelf<HalcrestWeatherLocationSearchViewController>());
  searchBar_->setShowsCancelButton(true);
  searchBar_->sizeToFit();
  // The bar heads the table; it is not also offered as the section's header, as one view can
  // only be in one place.
  table.setTableHeaderView(searchBar_);
  auto insets = table.contentInset();
  // A negative inset pulls the content up by the height of one section header: a height of 28
  // gives a top of -28. The other three insets keep their values.
  insets.top = -table.sectionHeaderHeight();
  table.setContentInset(insets);
}

void HalcrestWeatherLocationSearchViewController::viewDidAppear(bool animated) {
  HalcrestSettingsBaseViewController::viewDidAppear(animated);
  searchBar_->becomeFirstResponder();
}

void HalcrestWeatherLocationSearchViewController::searchBarTextDidChange(
    platform::SearchBar& /*bar*/, const std::string& searchText) {
  // There is no delay between keystrokes: typing "Oslo" letter by letter starts four searches.
  performSearch(searchText);
}

void HalcrestWeatherLocationSearchViewController::searchBarSearchButtonClicked(
    platform::SearchBar& bar) {
  // Runs the search again even if the text is unchanged, which also serves as a retry after a
  // request that failed quietly.
  performSearch(bar.text());
}

void HalcrestWeatherLocationSearchViewController::searchBarCancelButtonClicked(
    platform::SearchBar& /*bar*/) {
  dismissViewController(true);
}

bool HalcrestWeatherLocationSearchViewController::scrollViewWillBeginDragging(
    platform::ScrollView& /*scrollView*/) {
  searchBar_->resignFirstResponder();
  return true;
}

void HalcrestWeatherLocationSearchViewController::performSearch(const std::string& text) {
  {
    const std::lock_guard lock(searchLocationsLock_);
    searchLocations_.clear();
  }
  // Built anew for each search. Without a request builder the search ends like one for empty text,
  // with an empty table.
  const auto requests = HalcrestPlacesRequests::fromDefaults(*platform::UserDefaults::standard());
  if (text.empty() || !requests) {
    tableView()->reloadData();
    return;
  }
  // Earlier searches are not cancelled: their answers add to the list as they come.
  fetchJson(requests->autocompleteURL(text, plx_preferredLanguageCode()),
            [weak = weakSelf<HalcrestWeatherLocationSearchViewController>()](
                const platform::Json& answer) {
              if (const auto self = weak.lock()) self->searchAnswered(answer);
            });
}

void HalcrestWeatherLocationSearchViewController::searchAnswered(const platform::Json& answer) {
  const auto status = stringMember(answer, "status");
  if (status == "OK") {
    const auto predictions = answer.find("predictions");
    if (predictions != answer.end() && predictions->is_array()) {
      for (const auto& prediction : *predictions) {
        // parsePrediction takes the lock for each entry, so it must not be held here: std::mutex
        // cannot be locked twice by one thread.
        if (prediction.is_object()) parsePrediction(prediction);
      }
    }
  } else if (status == "ZERO_RESULTS") {
    const std::lock_guard lock(searchLocationsLock_);
    // An entry with an empty name stands for "nothing found": cellForRowAtIndexPath shows the
    // message for it, and its empty place ID makes a tap do nothing.
    searchLocations_.emplace_back("", "");
  } else {
    return;
  }
  tableView()->reloadData();
}

void HalcrestWeatherLocationSearchViewController::parsePrediction(
    const platform::Json& prediction) {
  auto placeID = stringMember(prediction, "place_id");
  // The fallback applies only when the key is absent; a "place_id" that is present but not a
  // string leaves the ID empty.
  if (!prediction.contains("place_id")) placeID = stringMember(prediction, "reference");
  const std::lock_guard lock(searchLocationsLock_);
  searchLocations_.emplace_back(stringMember(prediction, "description"), placeID);
}

void HalcrestWeatherLocationSearchViewController::fetchPlaceDetails(const std::string& name,
                                                                    const std::string& placeID) {
  if (placeID.empty()) return;
  const auto requests = HalcrestPlacesRequests::fromDefaults(*platform::UserDefaults::standard());
  if (!requests) return;
  fetchJson(requests->placeDetailsURL(placeID, plx_preferredLanguageCode()),
            [weak = weakSelf<HalcrestWeatherLocationSearchViewController>(),
             name](const platform::Json& answer) {
              if (const auto self = weak.lock()) self->detailsAnswered(name, answer);
            });
}

void HalcrestWeatherLocationSearchViewController::detailsAnswered(const std::string& name,
                                                                  const platform::Json& answer) {
  halcrest::Location location;
  location.set_locationname(name);
  // Single precision, as the place is stored.
  location.set_latitude(
      static_cast<float>(numberAt(answer, {"result", "geometry", "location", "lat"})));
  location.set_longitude(
      static_cast<float>(numberAt(answer, {"result", "geometry", "location", "lng"})));
  // The notification carries a pointer to a local, valid only until this method returns, so an
  // observer that keeps the place must copy it.
  platform::NotificationCenter::defaultCenter().post(kWeatherLocationAdded, &location);
  searchBar_->resignFirstResponder();
  dismissViewController(true);
}

// Table.

std::int32_t HalcrestWeatherLocationSearchViewController::numberOfRowsInSection(
    platform::TableView& /*tableView*/, std::int32_t /*section*/) {
  return static_cast<std::int32_t>(searchLocations_.size());
}

std::shared_ptr<platform::TableViewCell>
HalcrestWeatherLocationSearchViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kLocationCellIdentifier);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Value1,
                                                         kLocationCellIdentifier);
  }
  const auto row = static_cast<size_t>(indexPath.row);
  // The cast turns a negative row into a huge number, so this one comparison catches both ends of
  // the range.
  if (row >= searchLocations_.size()) {
    cell->textLabel()->setText("");
    return cell;
  }
  const auto& result = searchLocations_[row];
  // Both branches set the colour as well as the text, since a reused cell still has those of its
  // previous row.
  if (!result.name().empty()) {
    cell->textLabel()->setText(result.name());
    cell->textLabel()->setTextColor(platform::Color::black());
  } else {
    cell->textLabel()->setText(
        AppLocalizedString("HALCREST_WEATHER_SEARCH_LOCATION_NO_LOCATION_FOUND"));
    cell->textLabel()->setTextColor(AppBodyTextColor());
  }
  return cell;
}

bool HalcrestWeatherLocationSearchViewController::didSelectRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= searchLocations_.size()) return true;
  // A copy of the entry, so it does not depend on the list, which the next search clears.
  const auto result = searchLocations_[row];
  fetchPlaceDetails(result.name(), result.placeID());
  return true;
}
