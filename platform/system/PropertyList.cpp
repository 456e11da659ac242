#include "platform/system/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace platform {
namespace {

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Seconds from 1970 to 2001, the epoch of property-list dates.
constexpr double kDateEpochOffset = 978307200.0;

std::optional<Json> toJson(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Json(value != 0);
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // Binary property lists keep signed 64-bit integers.
      return Json(static_cast<std::int64_t>(value));
    }
    case PLIST_UID: {
      std::uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return Json(value);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Json(value);
    }
    case PLIST_DATE: {
      std::int32_t seconds = 0;
      std::int32_t micros = 0;
      plist_get_date_val(node, &seconds, &micros);
      return Json(kDateEpochOffset + seconds + micros / 1e6);
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return Json(std::string(text ? text : "", length));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
      return Json::binary(std::vector<std::uint8_t>(bytes, bytes + length));
    }
    case PLIST_ARRAY: {
      Json array = Json::array();
      const std::uint32_t count = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < count; ++i) {
        auto item = toJson(plist_array_get_item(node, i));
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return array;
    }
    case PLIST_DICT: {
      Json object = Json::object();
      plist_dict_iter iterator = nullptr;
      plist_dict_new_iter(node, &iterator);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        if (!value) {
          std::free(key);
          break;
        }
        auto item = toJson(value);
        const std::string name(key ? key : "");
        std::free(key);
        if (!item) {
          std::free(iterator);
          return std::nullopt;
        }
        object[name] = std::move(*item);
      }
      std::free(iterator);
      return object;
    }
    default:
      return std::nullopt;
  }
}

PlistPtr fromJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return PlistPtr(plist_new_bool(value.get<bool>() ? 1 : 0));
    case Json::value_t::number_integer:
      return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value.get<std::int64_t>())));
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      // Larger values would read back as negative.
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return nullptr;
      return PlistPtr(plist_new_uint(number));
    }
    case Json::value_t::number_float:
      return PlistPtr(plist_new_real(value.get<double>()));
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (text.find('\0') != std::string::npos) return nullptr;
      return PlistPtr(plist_new_string(text.c_str()));
    }
    case Json::value_t::binary: {
      const auto& bytes = value.get_binary();
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case Json::value_t::array: {
      PlistPtr array(plist_new_array());
      for (const auto& element : value) {
        PlistPtr item = fromJson(element);
        if (!item) return nullptr;
        plist_array_append_item(array.get(), item.release());
      }
      return array;
    }
    case Json::value_t::object: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, element] : value.items()) {
        PlistPtr item = fromJson(element);
        if (!item || key.find('\0') != std::string::npos) return nullptr;
        plist_dict_set_item(dict.get(), key.c_str(), item.release());
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<Json> PropertyList::read(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  const PlistPtr owned(root);
  return toJson(root);
}

std::optional<std::vector<std::uint8_t>> PropertyList::writeBinary(const Json& value) {
  const PlistPtr root = fromJson(value);
  if (!root) return std::nullopt;
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root.get(), &bytes, &length);
  if (!bytes) return std::nullopt;
  std::vector<std::uint8_t> result(bytes, bytes + length);
  plist_to_bin_free(bytes);
  return result;
}

}  // namespace platform
