// Lists of records handed between plug-ins: the caller owns an empty
// container, a provider appends pointers to its own records, and the caller
// copies what it keeps before it returns. The container never owns records.
#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace korvane {

// Slot order is part of the plug-in interface: Count, At, Clear, Add, Reserve.
// Containers are owned by their creators and never deleted through this
// interface, so it has no virtual destructor (which would add slots).
class IDataContainer {
 public:
  virtual int Count() const = 0;
  // Index at or beyond Count() throws std::out_of_range, never a pointer.
  virtual const void* At(std::uint32_t index) const = 0;
  virtual void Clear() = 0;
  virtual void Add(const void* record) = 0;
  // Room for at least n pointers; beyond the array's maximum throws
  // std::length_error.
  virtual void Reserve(std::uint32_t n) = 0;

 protected:
  ~IDataContainer() = default;
};

// The ordinary container: appends without a duplicate check.
class TDataContainer final : public IDataContainer {
 public:
  TDataContainer();
  ~TDataContainer();
  TDataContainer(const TDataContainer&) = delete;
  TDataContainer& operator=(const TDataContainer&) = delete;

  int Count() const override;
  const void* At(std::uint32_t index) const override;
  void Clear() override;
  void Add(const void* record) override;
  void Reserve(std::uint32_t n) override;

  // Typed read of an entry whose record type the provider documents.
  template <class T>
  const T& Get(std::uint32_t index) const {
    return *static_cast<const T*>(At(index));
  }

 private:
  std::vector<const void*> items_;
};

// The client trade plug-ins' container: each pointer is kept once (Add of a
// pointer already held changes nothing), unless it is made to keep
// duplicates (QuantDesk's use: every Add appends); Remove drops the first
// occurrence. The fifth slot keeps the interface's meaning.
class TContainer final : public IDataContainer {
 public:
  explicit TContainer(bool keepDuplicates = false) : keepDuplicates_(keepDuplicates) {}
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  int Count() const override { return static_cast<int>(items_.size()); }
  // Index at or beyond Count() throws std::out_of_range, never a pointer.
  const void* At(std::uint32_t index) const override { return items_.at(index); }
  void Clear() override { items_.clear(); }
  void Add(const void* record) override {
    if (keepDuplicates_ || std::find(items_.begin(), items_.end(), record) == items_.end()) items_.push_back(record);
  }
  void Reserve(std::uint32_t n) override { items_.reserve(n); }
  void Remove(const void* record) {
    auto found = std::find(items_.begin(), items_.end(), record);
    if (found != items_.end()) items_.erase(found);
  }

  template <class T>
  const T& Get(std::uint32_t index) const {
    return *static_cast<const T*>(At(index));
  }

 private:
  bool keepDuplicates_;
  std::vector<const void*> items_;
};

// The same container for i32 values. Slot order: Count, At, Clear, Add (no
// Reserve); SharedServices fills one that ServiceHost creates and frees.
class TVecInt {
 public:
  TVecInt();
  virtual int Count() const;
  // Index at or beyond Count() throws std::out_of_range.
  virtual std::int32_t At(std::uint32_t index) const;
  virtual void Clear();
  virtual void Add(std::int32_t value);
  virtual ~TVecInt();
  TVecInt(const TVecInt&) = delete;
  TVecInt& operator=(const TVecInt&) = delete;

 private:
  std::vector<std::int32_t> items_;
};

}  // namespace korvane
