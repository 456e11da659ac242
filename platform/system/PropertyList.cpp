/*
 * Converts between property lists and JSON values with libplist, and inspects binary lists without
 * it. read parses the bytes into a node tree that toJson copies recursively; writeBinary goes the
 * other way through fromJson. Either conversion gives up as a whole when one nested value has no
 * counterpart, so callers do not get partial results. BinaryListScanner works on the raw bytes and
 * checks each offset itself, as it has no parser in front of it.
 */
#include "platform/system/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

namespace platform {
namespace {

// plist_free releases a node with everything below it, so only the root of a tree may be owned
// this way.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Seconds from 1970 to 2001, the epoch of property-list dates.
constexpr double kDateEpochOffset = 978307200.0;

// Copies the node and leaves its ownership with the caller; empty for a node type without a case
// here.
std::optional<Json> toJson(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Json(value != 0);
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      // The bits are reinterpreted: a stored 0xFFFFFFFFFFFFFFFF reads as -1, and fromJson turns -1
      // back into the same bits.
      plist_get_uint_val(node, &value);
      // Binary property lists keep signed 64-bit integers.
      return Json(static_cast<std::int64_t>(value));
    }
    // A UID becomes a plain unsigned number, so writing the value again gives an integer, not a
    // UID.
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
      // The node counts from 2001: 10 seconds and 500000 microseconds give 978307210.5. Written
      // again, the value is a real, not a date.
      return Json(kDateEpochOffset + seconds + micros / 1e6);
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      // The length is passed along so that the text is not measured by its terminator.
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
        // The iteration reports its end by a null value, not by a return code.
        if (!value) {
          std::free(key);
          break;
        }
        auto item = toJson(value);
        // The key is allocated for the caller, so it is copied and freed before a failed item can
        // leave the loop.
        const std::string name(key ? key : "");
        std::free(key);
        if (!item) {
          // The iterator is allocated as well and must be freed on this early way out too.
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

// Builds a new tree that the caller owns; null when a value inside it cannot be stored. On an
// early return the unfinished container frees the items it already took.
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
      // The node is made from a C string, which would end at the first NUL and silently lose the
      // rest.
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
        // The array takes ownership of the item; without release it would be freed twice.
        plist_array_append_item(array.get(), item.release());
      }
      return array;
    }
    case Json::value_t::object: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, element] : value.items()) {
        PlistPtr item = fromJson(element);
        // Keys are passed as C strings too, so the rule for NUL characters holds for them as well.
        if (!item || key.find('\0') != std::string::npos) return nullptr;
        plist_dict_set_item(dict.get(), key.c_str(), item.release());
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

// The layout of a binary list: "bplist0x", the objects, a table of their offsets and a 32-byte
// trailer (sizes of offsets and object references, object count, top object, table offset).
class BinaryListScanner {
 public:
  explicit BinaryListScanner(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Goes through the offset table instead of following references from the top object, so lists
  // that refer to themselves cannot make it loop. Bytes that do not fit the layout give false.
  bool hasNonTextKey() {
    constexpr std::size_t kHeader = 8;
    constexpr std::size_t kTrailer = 32;
    if (bytes_.size() < kHeader + kTrailer ||
        std::string_view(reinterpret_cast<const char*>(bytes_.data()), 7) != "bplist0")
      return false;
    const std::size_t trailer = bytes_.size() - kTrailer;
    offsetSize_ = bytes_[trailer + 6];
    refSize_ = bytes_[trailer + 7];
    const auto count = number(trailer + 8, 8);
    tableOffset_ = number(trailer + 24, 8).value_or(0);
    // Dividing the room for the table avoids an overflow in count times size: with the trailer at
    // 100, the table at 90 and 2-byte offsets, at most 5 objects fit. The earlier conditions keep
    // the division from a zero size and the subtraction from wrapping.
    if (!count || offsetSize_ == 0 || offsetSize_ > 8 || refSize_ == 0 || refSize_ > 8 ||
        *count > bytes_.size() || tableOffset_ >= trailer ||
        (trailer - tableOffset_) / offsetSize_ < *count)
      return false;
    count_ = *count;
    for (std::uint64_t object = 0; object < count_; ++object)
      if (dictionaryHasNonTextKey(object)) return true;
    return false;
  }

 private:
  std::optional<std::uint64_t> number(std::uint64_t at, std::size_t size) const {
    // Comparing with the bytes that remain, not with at + size, keeps a huge offset from wrapping
    // past the check.
    if (at > bytes_.size() || bytes_.size() - at < size) return std::nullopt;
    std::uint64_t value = 0;
    // Big-endian: the bytes 01 02 give 258.
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes_[at + i];
    return value;
  }
  std::optional<std::uint64_t> objectOffset(std::uint64_t object) const {
    if (object >= count_) return std::nullopt;
    const auto offset = number(tableOffset_ + object * offsetSize_, offsetSize_);
    // Objects lie before the table, which also makes the returned offset a valid index into
    // bytes_.
    return offset && *offset < tableOffset_ ? offset : std::nullopt;
  }
  bool dictionaryHasNonTextKey(std::uint64_t object) const {
    const auto offset = objectOffset(object);
    if (!offset) return false;
    const std::uint8_t marker = bytes_[*offset];
    // The high half of the marker is the type, 0xd for a dictionary, and the low half the entry
    // count: 0xd3 has three entries.
    if ((marker >> 4) != 0xd) return false;
    std::uint64_t entries = marker & 0xf;
    std::uint64_t keys = *offset + 1;
    if (entries == 0xf) {
      // The count follows as an integer object of 2^n bytes.
      const auto intMarker = number(keys, 1);
      if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0xf) > 3) return false;
      // For the bytes df 10 14 the size is 1 and the count 20, and the key references start 3
      // bytes after the dictionary's offset.
      const std::size_t size = std::size_t{1} << (*intMarker & 0xf);
      const auto value = number(keys + 1, size);
      if (!value) return false;
      entries = *value;
      keys += 1 + size;
    }
    // Key references come first and value references after them, so the first entries references
    // are the keys. An overstated count ends at the first reference that cannot be read.
    for (std::uint64_t i = 0; i < entries; ++i) {
      const auto key = number(keys + i * refSize_, refSize_);
      if (!key) return false;
      const auto keyOffset = objectOffset(*key);
      if (!keyOffset) return false;
      const std::uint8_t type = bytes_[*keyOffset] >> 4;
      // ASCII, UTF-16 and UTF-8 strings.
      if (type != 0x5 && type != 0x6 && type != 0x7) return true;
    }
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  // These four come from the trailer; hasNonTextKey must check and set them before the helpers
  // below it read the table.
  std::size_t offsetSize_ = 0;
  std::size_t refSize_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t tableOffset_ = 0;
};

}  // namespace

bool PropertyList::hasNonTextKey(std::span<const std::uint8_t> bytes) {
  return BinaryListScanner(bytes).hasNonTextKey();
}

std::optional<Json> PropertyList::read(std::span<const std::uint8_t> bytes) {
  // The parser takes a 32-bit length, so longer input is refused, not cut short.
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
  // The buffer belongs to libplist's allocator, so it is copied into the result and given back
  // through the library's own function.
  plist_to_bin_free(bytes);
  return result;
}

}  // namespace platform
