/*
 * Mirrors in bytes_ what was taken, so exactly that goes back.
 */
#include "ThirdParty/HTTPServer/Core/HTTPMemoryCharge.h"

#include <algorithm>

#include "ThirdParty/HTTPServer/Core/HTTPMemoryBudget.h"

HTTPMemoryCharge::HTTPMemoryCharge(std::shared_ptr<HTTPMemoryBudget> budget)
    : budget_(std::move(budget)) {}

HTTPMemoryCharge::~HTTPMemoryCharge() {
  clear();
}

void HTTPMemoryCharge::setBudget(std::shared_ptr<HTTPMemoryBudget> budget) {
  // Must come first: the bytes belong to the old budget.
  clear();
  budget_ = std::move(budget);
}

bool HTTPMemoryCharge::add(size_t bytes) {
  if (budget_ && !budget_->take(bytes)) return false;
  bytes_ += bytes;
  return true;
}

void HTTPMemoryCharge::remove(size_t bytes) {
  // Capped, so no more is returned than was taken.
  bytes = std::min(bytes, bytes_);
  if (budget_) budget_->giveBack(bytes);
  bytes_ -= bytes;
}

void HTTPMemoryCharge::clear() {
  remove(bytes_);
}
