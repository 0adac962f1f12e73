/*
 * Packs recipes into a byte stream and unpacks such a stream into complete frames. EncodeRecipe
 * writes the fields in the order BuildFrames takes them, with no tags between them, so a change to
 * one side needs the same change in the other. BuildFrames then resolves the id, works out the
 * record count and puts a header in front of the body bytes.
 */
#include "FrameRecipe.h"

#include <algorithm>
#include <cstring>

#include <korvane/Frame.h>

namespace clientlink::fuzz {

namespace {

template <class T>
void Put(std::vector<std::uint8_t>* out, T value) {
  std::uint8_t bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out->insert(out->end(), bytes, bytes + sizeof value);
}

template <class T>
bool Take(const std::uint8_t*& p, const std::uint8_t* end, T* value) {
  if (std::size_t(end - p) < sizeof *value) return false;
  std::memcpy(value, p, sizeof *value);
  p += sizeof *value;
  return true;
}

// The service letter a reply of this id carries.
char KindOf(std::uint16_t id) {
  if (id <= 0x1FFF) return 'Q';
  if (id <= 0x2FFF) return 'A';
  if (id >= 0x4000 && id <= 0x4FFF) return 'R';
  if (id >= 0x5000 && id <= 0x5FFF) return 'U';
  return 'T';
}

}  // namespace

void EncodeRecipe(const TRecipe& recipe, std::vector<std::uint8_t>* out) {
  Put(out, recipe.id);
  out->push_back(recipe.flags);
  out->push_back(recipe.sequence);
  Put(out, recipe.recordSize);
  Put(out, static_cast<std::uint16_t>(recipe.body.size()));
  if (recipe.flags & kRawCount) Put(out, recipe.recordCount);
  if (recipe.flags & kWithError) Put(out, recipe.error);
  out->insert(out->end(), recipe.body.begin(), recipe.body.end());
}

std::vector<TBuiltFrame> BuildFrames(const std::uint8_t* data, std::size_t size, const std::vector<std::uint16_t>& ids,
                                     std::uint32_t pid) {
  std::vector<TBuiltFrame> frames;
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;
  constexpr std::uint32_t kMaxBody = korvane::kFrameMaxLength - korvane::kFrameHeaderSize;
  // The head is 2 + 1 + 1 + 2 + 2 = 8 bytes, so the five reads below cannot fail; a shorter
  // remainder is ignored.
  while (std::size_t(end - p) >= kRecipeHeadSize) {
    std::uint16_t selector = 0, recordSize = 0, bodyLength = 0;
    std::uint8_t flags = 0, sequence = 0;
    Take(p, end, &selector);
    Take(p, end, &flags);
    Take(p, end, &sequence);
    Take(p, end, &recordSize);
    Take(p, end, &bodyLength);
    std::uint16_t rawCount = 0;
    std::int32_t error = 0;
    // A cut-off optional field ends the run, and the frames built so far are still returned.
    if ((flags & kRawCount) && !Take(p, end, &rawCount)) break;
    if ((flags & kWithError) && !Take(p, end, &error)) break;
    // The length is clipped, not rejected, so a short input still yields a frame.
    const std::uint32_t body = std::min<std::uint32_t>({bodyLength, std::uint32_t(end - p), kMaxBody});

    // The search needs sorted ids and the modulo a non-empty list: with three ids, an unregistered
    // selector 10 picks ids[1].
    const std::uint16_t id =
        std::binary_search(ids.begin(), ids.end(), selector) ? selector : ids[selector % ids.size()];
    std::uint32_t count = 0;
    if (flags & kRawCount) {
      count = rawCount;
    } else if (recordSize > 0) {
      // A 50-byte body with 20-byte records counts 2; kOverCount makes it 3.
      count = std::min<std::uint32_t>(body / recordSize, 0xFFFF);
      if ((flags & kOverCount) && count < 0xFFFF) ++count;
    }

    korvane::TFrameHeader head{};
    head.Magic = korvane::kFrameMagic;
    head.Length = korvane::kFrameHeaderSize + body;
    head.Version = korvane::kFrameVersion;
    head.Kind = KindOf(id);
    head.ProtocolId = id;
    head.Sequence = sequence;
    head.ClientProcessId = pid;
    head.Channel = (flags & kPipeMask) % kPipeCount;
    head.MoreFollows = (flags & kMoreFollows) ? 1 : 0;
    head.RecordSize = recordSize;
    head.RecordCount = static_cast<std::uint16_t>(count);
    head.ErrorCode = error;

    TBuiltFrame frame;
    frame.newDelivery = (flags & kNewDelivery) != 0;
    // Pipe bits 6 and 7 wrap to 0 and 1.
    frame.pipe = (flags & kPipeMask) % kPipeCount;
    frame.bytes.resize(korvane::kFrameHeaderSize + body);
    std::memcpy(frame.bytes.data(), &head, sizeof head);
    if (body) std::memcpy(frame.bytes.data() + korvane::kFrameHeaderSize, p, body);
    p += body;
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace clientlink::fuzz
