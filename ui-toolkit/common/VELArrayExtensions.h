#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <type_traits>
#include <vector>

#include "platform/core/Assert.h"

// Array helpers. Test blocks get the element, its index and a stop flag they may set.

template <class T, class Map>
auto vel_arrayByMappingObjects(const std::vector<T>& elements, const Map& map) {
  std::vector<std::decay_t<std::invoke_result_t<const Map&, const T&>>> mapped;
  mapped.reserve(elements.size());
  for (const auto& element : elements) mapped.push_back(map(element));
  return mapped;
}

template <class T, class Test>
bool vel_anyObjectPassesTest(const std::vector<T>& elements, const Test& test) {
  bool stop = false;
  for (std::size_t index = 0; index < elements.size() && !stop; ++index) {
    if (test(elements[index], index, &stop)) return true;
  }
  return false;
}

// True for an empty array.
template <class T, class Test>
bool vel_allObjectsPassTest(const std::vector<T>& elements, const Test& test) {
  bool stop = false;
  for (std::size_t index = 0; index < elements.size() && !stop; ++index) {
    if (!test(elements[index], index, &stop)) return false;
  }
  return true;
}

template <class T, class Predicate>
std::vector<T> vel_filteredArrayUsingPredicate(const std::vector<T>& elements,
                                               const Predicate& predicate) {
  std::vector<T> passing;
  for (std::size_t index = 0; index < elements.size(); ++index) {
    if (predicate(elements[index], index)) passing.push_back(elements[index]);
  }
  return passing;
}

// `array` reordered as `keys` sort: the comparator answers below / at / above zero for keys in
// order / equal / out of order; equal keys keep their order. Both have the same count.
template <class Key, class T, class Comparator>
std::vector<T> vel_sortArray(const std::vector<Key>& keys, const std::vector<T>& array,
                             const Comparator& comparator) {
  PLATFORM_ASSERT(keys.size() == array.size(), "the keys and the array differ in count");
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return comparator(keys[a], keys[b]) < 0; });
  std::vector<T> sorted;
  sorted.reserve(array.size());
  for (const auto index : order) sorted.push_back(array[index]);
  return sorted;
}
