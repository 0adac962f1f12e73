#include "korvane/DataContainer.h"

#include <stdexcept>
#include <string>

namespace korvane {

TDataContainer::TDataContainer() = default;
TDataContainer::~TDataContainer() = default;

int TDataContainer::Count() const { return static_cast<int>(items_.size()); }

const void* TDataContainer::At(std::uint32_t index) const {
  if (index >= items_.size())
    throw std::out_of_range("TDataContainer::At " + std::to_string(index) + " of " + std::to_string(items_.size()));
  return items_[index];
}

void TDataContainer::Clear() { items_.clear(); }
void TDataContainer::Add(const void* record) { items_.push_back(record); }
void TDataContainer::Reserve(std::uint32_t n) { items_.reserve(n); }

TVecInt::TVecInt() = default;
TVecInt::~TVecInt() = default;

int TVecInt::Count() const { return static_cast<int>(items_.size()); }

std::int32_t TVecInt::At(std::uint32_t index) const {
  if (index >= items_.size())
    throw std::out_of_range("TVecInt::At " + std::to_string(index) + " of " + std::to_string(items_.size()));
  return items_[index];
}

void TVecInt::Clear() { items_.clear(); }
void TVecInt::Add(std::int32_t value) { items_.push_back(value); }

}  // namespace korvane
