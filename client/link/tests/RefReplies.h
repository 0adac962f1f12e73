// Quote-pipe replies as ServiceHost sends them, built from reference-data
// records, for the tests that feed ClientLink's frame intake in process.
#pragma once
#include <unistd.h>

#include <initializer_list>

#include "LinkTestSupport.h"

namespace reftest {

template <class T>
clientlink::test::Bytes Records(std::initializer_list<T> records) {
  clientlink::test::Bytes b;
  for (const T& r : records) {
    const clientlink::test::Bytes one = clientlink::test::RecordBytes(r);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

template <class T>
clientlink::test::Bytes Reply(std::uint16_t id, std::initializer_list<T> records, std::uint8_t more = 0,
                              std::int32_t error = 0) {
  return clientlink::test::MakeFrame({.kind = 'Q', .id = id, .pid = std::uint32_t(::getpid()), .more = more,
                                      .recordSize = sizeof(T), .recordCount = std::uint16_t(records.size()),
                                      .error = error, .body = Records(records)});
}

}  // namespace reftest
