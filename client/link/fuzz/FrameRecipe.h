// How the intake fuzzer reads its input: a run of frame recipes, each a
// small control head and a body. The head picks the message id (a
// registered id as written, any other value an index into the registered
// ids), the reply pipe, the header fields and the body length, so that most
// frames pass the intake's own checks and reach a handler.
#pragma once
#include <cstdint>
#include <vector>

namespace clientlink::fuzz {

// Flag bits of a recipe.
enum : std::uint8_t {
  kPipeMask = 0x07,       // reply pipe, modulo kPipeCount
  kMoreFollows = 0x08,    // header MoreFollows = 1
  kRawCount = 0x10,       // the record count follows the head as written
  kWithError = 0x20,      // an i32 error code follows the head
  kNewDelivery = 0x40,    // hand the frames before this one to the intake first
  kOverCount = 0x80,      // count = fit + 1 (the intake must drop a Records frame)
};
inline constexpr std::uint32_t kPipeCount = 6;
inline constexpr std::uint32_t kRecipeHeadSize = 8;

struct TRecipe {
  std::uint16_t id = 0;          // as written; resolved against the registered ids
  std::uint8_t flags = 0;
  std::uint8_t sequence = 0;
  std::uint16_t recordSize = 0;
  std::uint16_t recordCount = 0;  // used only with kRawCount
  std::int32_t error = 0;         // used only with kWithError
  std::vector<std::uint8_t> body;
};

// One frame as the intake will see it, plus where a delivery starts.
struct TBuiltFrame {
  std::vector<std::uint8_t> bytes;  // header and body
  bool newDelivery = false;
  std::uint32_t pipe = 0;  // the reply pipe of the delivery it starts
};

// Appends the recipe's encoding to `out` (the seed generator's side).
void EncodeRecipe(const TRecipe& recipe, std::vector<std::uint8_t>* out);

// Reads recipes from the input until it runs out; `ids` are the registered
// message ids (sorted, not empty); `pid` goes into each header.
std::vector<TBuiltFrame> BuildFrames(const std::uint8_t* data, std::size_t size, const std::vector<std::uint16_t>& ids,
                                     std::uint32_t pid);

}  // namespace clientlink::fuzz
