/*
 * Builds a desktop entry for an application and makes it the default handler of its URL schemes.
 * text() checks the fields and composes the file, or returns nothing if one of them can't be used.
 * install() calls it before touching the disk, writes the entry under the data directory and then
 * merges the schemes into mimeapps.list through GLib's key file. The entry goes first, so a
 * failure to write it leaves the list unchanged.
 */
#include "platform/system/DesktopEntry.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace platform {
namespace {

enum EntryErrorCode { kInvalidEntry = 1, kWriteFailed = 2 };

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

std::string environmentDirectory(const char* variable, const char* underHome) {
  // A variable set to an empty text counts as unset. With HOME at /home/u, the data directory
  // becomes /home/u/.local/share; without either variable the result is empty, which install()
  // refuses.
  if (const char* value = std::getenv(variable); value && *value) return value;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/" + underHome;
  return {};
}

// Accepts the URI scheme syntax: a letter, then letters, digits, "+", "-" or ".". This also keeps
// out the ";" that separates entries in the MimeType list.
bool isValidScheme(const std::string& scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

bool isValidApplicationId(const std::string& id) {
  // The id becomes part of a file name, so a slash, which could lead out of the applications
  // directory, is not accepted.
  return !id.empty() && id.size() <= 255 && id.front() != '.' &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '.' || c == '-' || c == '_';
         });
}

// A line break inside a value would start a new line, and so a new key, in the entry.
bool hasControlCharacters(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The path as one quoted argument of the Exec key, with the key's own escapes on top.
std::string execArgument(const std::string& path) {
  // Two layers of escaping, applied in this order: first quoting for the command line, then the
  // escapes of the file format. For a path /a$b% the first loop gives "/a\$b%" and the second
  // "/a\\$b%%", where the doubled percent sign keeps it from being read as a field code.
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    if (c == '\\') value += '\\';
    if (c == '%') value += '%';
    value += c;
  }
  return value;
}

std::string escapedValue(const std::string& text) {
  std::string value;
  // Only backslashes need escaping, because text() has already refused control characters.
  for (const char c : text) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string handlerType(const std::string& scheme) {
  // Scheme names ignore case, so "MyApp" and "myapp" must lead to the same type.
  std::string lower = scheme;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "x-scheme-handler/" + lower;
}

Error entryFailure(EntryErrorCode code, const std::string& description) {
  return Error::make(DesktopEntry::kErrorDomain, code, description);
}

// Sets the handler as the scheme's default and first added association.
void setDefaultHandler(GKeyFile* file, const std::string& type, const std::string& desktopId) {
  g_key_file_set_string(file, "Default Applications", type.c_str(), desktopId.c_str());
  gsize count = 0;
  gchar** added =
      g_key_file_get_string_list(file, "Added Associations", type.c_str(), &count, nullptr);
  // The list borrows its pointers from desktopId and added, so added is freed only after GLib has
  // taken the values. Skipping our own id avoids a duplicate on a repeated install: "a;b" with the
  // id b becomes "b;a".
  std::vector<const gchar*> list{desktopId.c_str()};
  for (gsize i = 0; i < count; ++i)
    if (desktopId != added[i]) list.push_back(added[i]);
  g_key_file_set_string_list(file, "Added Associations", type.c_str(), list.data(), list.size());
  g_strfreev(added);
}

}  // namespace

std::string DesktopEntry::defaultDataHome() {
  return environmentDirectory("XDG_DATA_HOME", ".local/share");
}

std::string DesktopEntry::defaultConfigHome() {
  return environmentDirectory("XDG_CONFIG_HOME", ".config");
}

std::optional<std::string> DesktopEntry::text() const {
  if (!isValidApplicationId(applicationId) || name.empty() || hasControlCharacters(name) ||
      executable.empty() || executable.front() != '/' || hasControlCharacters(executable) ||
      !std::all_of(urlSchemes.begin(), urlSchemes.end(), isValidScheme)) {
    return std::nullopt;
  }
  // The %u stays outside the quoted path, so the launcher replaces it with the URL.
  std::string text = "[Desktop Entry]\nType=Application\nName=" + escapedValue(name) +
                     "\nExec=" + execArgument(executable) + " %u\nTerminal=false\n" +
                     "StartupWMClass=" + applicationId + "\n";
  if (!urlSchemes.empty()) {
    text += "MimeType=";
    for (const auto& scheme : urlSchemes) text += handlerType(scheme) + ";";
    text += "\n";
  }
  return text;
}

std::optional<Error> DesktopEntry::install(const std::string& dataHome,
                                           const std::string& configHome) const {
  const auto entry = text();
  if (!entry) return entryFailure(kInvalidEntry, "The desktop entry cannot be written");
  if (dataHome.empty() || configHome.empty())
    return entryFailure(kInvalidEntry, "No data or configuration directory");
  const std::string desktopId = applicationId + ".desktop";
  const std::string applications = dataHome + "/applications";
  // Failures here are not reported on their own: without the directory, the write that follows
  // fails and gives the reason.
  std::error_code ignored;
  std::filesystem::create_directories(applications, ignored);
  std::filesystem::create_directories(configHome, ignored);

  GError* error = nullptr;
  const std::string entryPath = applications + "/" + desktopId;
  if (!g_file_set_contents(entryPath.c_str(), entry->c_str(), static_cast<gssize>(entry->size()),
                           &error)) {
    const Error result = entryFailure(kWriteFailed, error->message);
    g_error_free(error);
    return result;
  }

  const std::string listPath = configHome + "/mimeapps.list";
  const std::unique_ptr<GKeyFile, KeyFileFree> list(g_key_file_new());
  if (!g_key_file_load_from_file(list.get(), listPath.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
    // A file we can't read is left alone rather than replaced by our few lines.
    const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    // The message belongs to the GError, so it is copied before the error is cleared. Clearing
    // also resets the pointer to null, which GLib expects when the save below uses it again.
    const Error result = entryFailure(kWriteFailed, error->message);
    g_clear_error(&error);
    if (!missing) return result;
  }
  // Other applications' entries in the loaded list stay; only the keys for these schemes change.
  for (const auto& scheme : urlSchemes)
    setDefaultHandler(list.get(), handlerType(scheme), desktopId);
  if (!g_key_file_save_to_file(list.get(), listPath.c_str(), &error)) {
    const Error result = entryFailure(kWriteFailed, error->message);
    g_error_free(error);
    return result;
  }
  return std::nullopt;
}

}  // namespace platform
