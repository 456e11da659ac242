/*
 * Maps keychain items onto the desktop's Secret Service through libsecret: the identifying fields,
 * generic bytes, accessibility and time of creation become searchable text attributes, and the
 * data becomes the secret. The base class calls find, create, replace and erase under its lock,
 * which thereby also guards the connection opened at first use. The records that find returns hold
 * a reference to their service item, and replace and erase act on it without searching again.
 * Failures reported by libsecret pass through statusOf to become keychain statuses.
 */
#include "platform/security/SecretServiceKeychain.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/core/Base64.h"

namespace platform {
namespace {

// These attribute names are stored with the items, so items written earlier would not be found or
// read under a renamed one.
constexpr const char* kService = "service";
constexpr const char* kAccount = "account";
constexpr const char* kAccessGroup = "access-group";
constexpr const char* kGeneric = "generic";
constexpr const char* kAccessibility = "accessibility";
// When the item was added (microseconds since 1970, zero-padded), so that answers come oldest
// first whatever order the service keeps.
constexpr const char* kCreated = "created";

// With SECRET_SCHEMA_NONE a search also matches the schema's name, which keeps items of other
// schemas out and would hide stored items if the name changed. The entry with the null name ends
// the list.
const SecretSchema kSchema = {"com.veltra.keychain.GenericPassword",
                              SECRET_SCHEMA_NONE,
                              {
                                  {kService, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {kAccount, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {kAccessGroup, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {kGeneric, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {kAccessibility, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {kCreated, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                              },
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// A unique_ptr does not call its deleter for null, which g_object_unref does not accept.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using CollectionPtr = std::unique_ptr<SecretCollection, GObjectUnref>;
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

Attributes newAttributes() {
  // Keys are hashed and compared by their text, not by pointer. The table frees keys and values
  // with g_free, so put must give it its own copies.
  return Attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
}

void put(GHashTable* table, const char* name, const std::string& value) {
  g_hash_table_replace(table, g_strdup(name), g_strdup(value.c_str()));
}

std::optional<std::string> get(GHashTable* table, const char* name) {
  const auto* value = static_cast<const char*>(g_hash_table_lookup(table, name));
  if (!value) return std::nullopt;
  return std::string(value);
}

// Attributes are text, so the bytes have to be encoded; a query must use the same encoding for its
// generic to match.
std::string encodeGeneric(const std::vector<std::uint8_t>& generic) {
  return base64Encode(generic);
}

// A field left unset adds no attribute and so does not narrow the search. The creation stamp is
// not a criterion.
Attributes queryAttributes(const KeychainQuery& query) {
  Attributes table = newAttributes();
  if (query.service) put(table.get(), kService, *query.service);
  if (query.account) put(table.get(), kAccount, *query.account);
  if (query.accessGroup) put(table.get(), kAccessGroup, *query.accessGroup);
  if (query.generic) put(table.get(), kGeneric, encodeGeneric(*query.generic));
  if (query.accessibility)
    put(table.get(), kAccessibility, RecordKeychain::accessibilityName(*query.accessibility));
  return table;
}

Attributes itemAttributes(const KeychainItem& item, const std::string& created) {
  Attributes table = newAttributes();
  put(table.get(), kService, item.service);
  put(table.get(), kAccount, item.account);
  put(table.get(), kAccessGroup, item.accessGroup);
  // A missing generic leaves the attribute out, which recordOf reads back as unset.
  if (item.generic) put(table.get(), kGeneric, encodeGeneric(*item.generic));
  put(table.get(), kAccessibility, RecordKeychain::accessibilityName(item.accessibility));
  put(table.get(), kCreated, created);
  return table;
}

std::string nowStamp() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  char text[32];
  // The stamps are sorted as text: without padding "999" would come after "1000". Twenty places
  // are enough for the longest long long.
  std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(micros));
  return text;
}

// Service "mail" and account "ann" give "mail (ann)". Searches go by the attributes, not by this
// label.
std::string labelOf(const KeychainItem& item) {
  return item.service + " (" + item.account + ")";
}

// The explicit length lets the data contain zero bytes, and secret_value_new makes its own copy.
ValuePtr valueOf(const KeychainItem& item) {
  return ValuePtr(secret_value_new(reinterpret_cast<const gchar*>(item.data.data()),
                                   static_cast<gssize>(item.data.size()),
                                   "application/octet-stream"));
}

// Anything but the two cases singled out here, including no error object, becomes not available.
KeychainStatus statusOf(const GError* error) {
  if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
    return kKeychainInteractionNotAllowed;
  if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)
    return kKeychainItemNotFound;
  return kKeychainNotAvailable;
}

SecretItem* secretItem(const std::shared_ptr<void>& handle) {
  return static_cast<SecretItem*>(handle.get());
}

// Carries the creation stamp beside the record, which has no field for it, until find has sorted.
struct Found {
  std::string created;
  RecordKeychain::Record record;
};

// The item's fields, or empty when it is not one of ours (a foreign writer's attributes).
std::optional<Found> recordOf(SecretItem* item) {
  Attributes attributes(secret_item_get_attributes(item));
  const auto service = get(attributes.get(), kService);
  const auto account = get(attributes.get(), kAccount);
  const auto group = get(attributes.get(), kAccessGroup);
  const auto accessibility =
      RecordKeychain::accessibilityNamed(get(attributes.get(), kAccessibility).value_or(""));
  // A missing field or an unknown accessibility name makes the caller skip the item instead of
  // failing the search.
  if (!service || !account || !group || !accessibility) return std::nullopt;
  Found found;
  // A missing stamp does not disqualify an item, since the stamp decides nothing but the order.
  found.created = get(attributes.get(), kCreated).value_or("");
  // The object path names the same item in separate searches, which the base class relies on when
  // it compares ids.
  found.record.id = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
  // Takes a reference of its own, because find releases the list and the references in it; the
  // deleter gives this one back.
  found.record.handle = std::shared_ptr<void>(g_object_ref(item), GObjectUnref{});
  KeychainItem& fields = found.record.item;
  fields.service = *service;
  fields.account = *account;
  fields.accessGroup = *group;
  fields.accessibility = *accessibility;
  if (const auto generic = get(attributes.get(), kGeneric)) {
    const auto bytes = base64Decode(*generic);
    if (!bytes) return std::nullopt;
    fields.generic = *bytes;
  }
  // Null when no secret was loaded, as for a locked item; the data then stays empty, and find
  // refuses the whole answer if an item is locked.
  if (ValuePtr value{secret_item_get_secret(item)}) {
    gsize length = 0;
    const auto* bytes =
        reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
    // The bytes belong to the SecretValue, so they are copied before it is released.
    fields.data.assign(bytes, bytes + length);
  }
  return found;
}

}  // namespace

struct SecretServiceKeychain::Connection {
  struct ServiceUnref {
    void operator()(SecretService* service) const { g_object_unref(service); }
  };
  using ServicePtr = std::unique_ptr<SecretService, ServiceUnref>;

  ServicePtr service;
};

SecretServiceKeychain::SecretServiceKeychain(std::string defaultAccessGroup)
    : RecordKeychain(std::move(defaultAccessGroup)) {}

// Defined after Connection, because destroying connection_ needs the complete type.
SecretServiceKeychain::~SecretServiceKeychain() = default;

const char* SecretServiceKeychain::schemaName() {
  return kSchema.name;
}

SecretServiceKeychain::Connection* SecretServiceKeychain::connection(KeychainStatus* status) {
  // A failed open leaves connection_ empty, so the next call tries again; a successful one is kept
  // for later calls.
  if (connection_) return connection_.get();
  GError* error = nullptr;
  Connection::ServicePtr service(secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  // Takes ownership after the call, once the pointer has been filled in, and frees the error on
  // return.
  const ErrorPtr failure(error);
  if (!service) {
    *status = kKeychainNotAvailable;
    return nullptr;
  }
  connection_ = std::make_unique<Connection>(Connection{std::move(service)});
  return connection_.get();
}

KeychainStatus SecretServiceKeychain::find(const KeychainQuery& query,
                                           std::vector<Record>* records) {
  records->clear();
  KeychainStatus status = kKeychainSuccess;
  Connection* open = connection(&status);
  if (!open) return status;
  const Attributes attributes = queryAttributes(query);
  GError* error = nullptr;
  // Without SECRET_SEARCH_ALL at most one item would come back. The secrets are loaded along with
  // the items for recordOf to read. There is no unlock flag, so locked items are returned locked
  // and the user is not prompted.
  GList* items = secret_service_search_sync(
      open->service.get(), &kSchema, attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &error);
  const ErrorPtr failure(error);
  if (failure) return statusOf(failure.get());
  std::vector<Found> found;
  bool locked = false;
  for (GList* node = items; node; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    // Checked before recordOf, so a locked item counts even if its attributes would be rejected.
    locked = locked || secret_item_get_locked(item);
    if (auto entry = recordOf(item)) found.push_back(std::move(*entry));
  }
  // Runs before the locked return so that both ways out release the list.
  g_list_free_full(items, g_object_unref);
  // One locked match fails the whole search, because its data would otherwise look empty to the
  // caller.
  if (locked) return kKeychainInteractionNotAllowed;
  // The object path settles equal stamps, so the order is the same from one search to the next.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.created, a.record.id) < std::tie(b.created, b.record.id);
  });
  for (auto& entry : found) records->push_back(std::move(entry.record));
  return kKeychainSuccess;
}

KeychainStatus SecretServiceKeychain::create(const KeychainItem& item) {
  KeychainStatus status = kKeychainSuccess;
  Connection* open = connection(&status);
  if (!open) return status;
  GError* error = nullptr;
  const CollectionPtr collection(secret_collection_for_alias_sync(
      open->service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  if (ErrorPtr failure{error}) return statusOf(failure.get());
  // No error and no collection means that the default alias is not assigned.
  if (!collection) return kKeychainNotAvailable;
  const Attributes attributes = itemAttributes(item, nowStamp());
  const ValuePtr value = valueOf(item);
  // Created without the replace flag: the base class has already checked that the identity is
  // free. The error pointer can be used again because it is still null here.
  std::unique_ptr<SecretItem, GObjectUnref> created(
      secret_item_create_sync(collection.get(), &kSchema, attributes.get(), labelOf(item).c_str(),
                              value.get(), SECRET_ITEM_CREATE_NONE, nullptr, &error));
  if (ErrorPtr failure{error}) return statusOf(failure.get());
  return created ? kKeychainSuccess : kKeychainNotAvailable;
}

KeychainStatus SecretServiceKeychain::replace(const Record& record, const KeychainItem& item) {
  SecretItem* stored = secretItem(record.handle);
  Attributes old(secret_item_get_attributes(stored));
  // The old stamp is carried over so that an updated item keeps its place in the order. An item
  // without one gets the present time.
  const Attributes attributes = itemAttributes(item, get(old.get(), kCreated).value_or(nowStamp()));
  GError* error = nullptr;
  // Sets the full list of attributes, not just the changed ones. A failure returns at once, so
  // error is still null when the next call receives its address, as GLib requires.
  if (!secret_item_set_attributes_sync(stored, &kSchema, attributes.get(), nullptr, &error))
    return statusOf(ErrorPtr(error).get());
  // The record still holds the data as found, so an unchanged secret is not sent again.
  if (item.data != record.item.data) {
    const ValuePtr value = valueOf(item);
    if (!secret_item_set_secret_sync(stored, value.get(), nullptr, &error))
      return statusOf(ErrorPtr(error).get());
  }
  // The label is built from service and account, either of which the update may have changed.
  if (!secret_item_set_label_sync(stored, labelOf(item).c_str(), nullptr, &error))
    return statusOf(ErrorPtr(error).get());
  return kKeychainSuccess;
}

KeychainStatus SecretServiceKeychain::erase(const Record& record) {
  GError* error = nullptr;
  // On failure the temporary ErrorPtr lasts until statusOf has read the error, then frees it.
  if (!secret_item_delete_sync(secretItem(record.handle), nullptr, &error))
    return statusOf(ErrorPtr(error).get());
  return kKeychainSuccess;
}

}  // namespace platform
