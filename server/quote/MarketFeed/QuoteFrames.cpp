/*
 * Splits a received byte stream into frames, undoes their compression or encryption, and builds
 * outgoing frames and the hello and heartbeat packets. ParseQuoteFrames gives the handler plain
 * frames: kind '1' straight from the input, the other known kinds after Unpack or IdeaDecrypt has
 * filled the thread's scratch buffer and Deliver has put a new head before it. The packets built
 * here carry no frame head yet, so they still have to go through one of the frame builders.
 */
#include "QuoteFrames.h"

#include <lzo/lzo1x.h>
#include <sys/random.h>

#include <cstring>
#include <mutex>

namespace marketfeed {
namespace {

bool LzoReady() {
  // The static makes lzo_init run once, even with several threads arriving together, and a failure
  // is remembered for the life of the process.
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

std::uint32_t RandomWord() {
  std::uint32_t v = 0;
  if (::getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v)) v = 0;
  return v;
}

std::vector<std::uint8_t> Frame(char kind, const std::uint8_t* payload, std::size_t n) {
  if (n > kMaxFramePayload) return {};
  std::vector<std::uint8_t> f(kFrameHeadSize + n);
  f[0] = 'C';
  f[1] = static_cast<std::uint8_t>(kind);
  // The length goes low byte first: 300 is written as 0x2C, 0x01. The limit tested above keeps it
  // within 16 bits.
  f[2] = static_cast<std::uint8_t>(n & 0xFF);
  f[3] = static_cast<std::uint8_t>(n >> 8);
  if (n > 0) std::memcpy(f.data() + kFrameHeadSize, payload, n);
  return f;
}

// The receive thread's room for one frame as its handler gets it: a plain
// frame head, then the decrypted or unpacked payload written in place, and
// beside it the decrypted bytes of an IDEA-over-LZO frame before they are
// unpacked. Sized once per thread, so no frame allocates or clears 32 KiB.
struct FrameScratch {
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kFrameHeadSize + kMaxFramePayload);
  std::vector<std::uint8_t> packed = std::vector<std::uint8_t>(kMaxFramePayload);
};

FrameScratch& Scratch() {
  thread_local FrameScratch scratch;
  return scratch;
}

bool Unpack(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* outLength) {
  if (!LzoReady()) return false;
  // LZO takes the room of the output here and replaces it with the unpacked size, so `out` must
  // have kMaxFramePayload bytes.
  lzo_uint length = kMaxFramePayload;
  if (lzo1x_decompress_safe(in, n, out, &length, nullptr) != LZO_E_OK) return false;
  *outLength = length;
  return true;
}

// Hands the `n` payload bytes already in `scratch.frame` behind its head to
// the handler as a plain frame.
void Deliver(const FrameHandler* handler, FrameScratch& scratch, std::size_t n) {
  if (!*handler) return;
  std::uint8_t* f = scratch.frame.data();
  f[0] = 'C';
  f[1] = '1';
  f[2] = static_cast<std::uint8_t>(n & 0xFF);
  f[3] = static_cast<std::uint8_t>(n >> 8);
  (*handler)(f, kFrameHeadSize + n);
}

}  // namespace

bool LzoCompress(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>* out) {
  if (!LzoReady()) return false;
  std::vector<std::uint8_t> work(LZO1X_1_MEM_COMPRESS);
  // Room for data that grows when packed, because lzo1x_1_compress does not check the output size
  // itself: 1600 bytes get 1600 + 100 + 67 = 1767.
  out->assign(n + n / 16 + 64 + 3, 0);
  lzo_uint outLen = out->size();
  if (lzo1x_1_compress(in, n, out->data(), &outLen, work.data()) != LZO_E_OK) return false;
  out->resize(outLen);
  return true;
}

bool LzoDecompress(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>* out, std::size_t max) {
  if (!LzoReady()) return false;
  out->assign(max, 0);
  lzo_uint outLen = max;
  if (lzo1x_decompress_safe(in, n, out->data(), &outLen, nullptr) != LZO_E_OK) return false;
  out->resize(outLen);
  return true;
}

int ParseQuoteFrames(const std::uint8_t* data, std::size_t length, const FrameHandler* handler,
                     const TIdeaKey* receiveKey) {
  if (handler == nullptr) return static_cast<int>(length);
  std::size_t at = 0;
  FrameScratch& scratch = Scratch();
  std::uint8_t* const plain = scratch.frame.data() + kFrameHeadSize;
  std::size_t unpacked = 0;
  // `at` moves by whole frames that were found to lie inside the input, so this subtraction cannot
  // wrap.
  while (length - at >= kFrameHeadSize) {
    const std::uint8_t* f = data + at;
    if (f[0] != 'C') return -1;
    const std::size_t n = f[2] | (f[3] << 8);
    // Tested before the completeness check, so a broken length is reported at once instead of
    // being waited for. It also keeps the decryption below within the scratch buffers.
    if (n > kMaxFramePayload) return -1;
    // An incomplete frame is no error: with a 14-byte frame and 3 more bytes the result is 14, and
    // the caller offers the 3 again with what follows.
    if (length - at < n + kFrameHeadSize) break;
    const std::uint8_t* payload = f + kFrameHeadSize;
    switch (f[1]) {
      case '1':
        // This frame points into the caller's input and is not copied.
        if (*handler) (*handler)(f, n + kFrameHeadSize);
        break;
      case '3':
        if (Unpack(payload, n, plain, &unpacked)) Deliver(handler, scratch, unpacked);
        break;
      case '4':
        if (receiveKey != nullptr) {
          IdeaDecrypt(payload, plain, static_cast<std::int32_t>(n), receiveKey);
          Deliver(handler, scratch, n);
        }
        break;
      case '5':
        if (receiveKey != nullptr) {
          // Decrypted into the second buffer, since unpacking reads its input while it writes
          // `plain`.
          IdeaDecrypt(payload, scratch.packed.data(), static_cast<std::int32_t>(n), receiveKey);
          if (Unpack(scratch.packed.data(), n, plain, &unpacked)) Deliver(handler, scratch, unpacked);
        }
        break;
      default:
        break;
    }
    // Dropped frames are stepped over too and count as consumed.
    at += n + kFrameHeadSize;
  }
  return static_cast<int>(at);
}

TPacketHeader MakeHeader(std::uint16_t command, std::uint16_t language, std::uint16_t recordSize,
                         std::uint16_t recordCount) {
  TPacketHeader h{};
  h.HeaderTag = 4;
  h.Language = language;
  h.Command = command;
  h.LastFlag = '0';
  h.RecordSize = recordSize;
  h.RecordCount = recordCount;
  return h;
}

std::vector<std::uint8_t> PlainFrame(const std::uint8_t* payload, std::size_t n) { return Frame('1', payload, n); }

std::vector<std::uint8_t> CompressedFrame(const std::uint8_t* payload, std::size_t n) {
  std::vector<std::uint8_t> packed;
  if (!LzoCompress(payload, n, &packed)) return {};
  return Frame('3', packed.data(), packed.size());
}

std::vector<std::uint8_t> EncryptedFrame(const std::uint8_t* payload, std::size_t n, const TIdeaKey& sendKey) {
  std::vector<std::uint8_t> f = Frame('4', payload, n);
  // The payload is encrypted in place behind the head. The head stays readable because the parser
  // needs kind and length before it can decrypt.
  if (!f.empty())
    IdeaEncrypt(f.data() + kFrameHeadSize, f.data() + kFrameHeadSize, static_cast<std::int32_t>(n), &sendKey);
  return f;
}

std::vector<std::uint8_t> BuildHelloPacket(std::uint16_t language, const std::string& publicKeyText) {
  std::vector<std::uint8_t> packet(kPacketHeaderSize + kHelloBodySize, 0);
  TPacketHeader h = MakeHeader(kCmdHello, language, kHelloBodySize);
  h.HelloFlag = 2;
  std::memcpy(packet.data(), &h, sizeof h);
  THelloBody body{};
  body.Nonce1 = RandomWord();
  body.HelloVersion = 2;
  body.Nonce2 = RandomWord();
  body.Nonce3 = RandomWord();
  body.Nonce4 = RandomWord();
  // A longer key text is cut to 300 characters; the zeroed body supplies the terminator.
  std::memcpy(body.PublicKeyText, publicKeyText.data(), std::min(publicKeyText.size(), sizeof body.PublicKeyText - 1));
  body.Nonce5 = RandomWord();
  std::memcpy(packet.data() + kPacketHeaderSize, &body, sizeof body);
  return packet;
}

std::vector<std::uint8_t> BuildHeartbeatPacket(std::uint16_t language) {
  std::vector<std::uint8_t> packet(kPacketHeaderSize, 0);
  TPacketHeader h = MakeHeader(kCmdHeartbeat, language, 0);
  h.HelloFlag = 2;
  std::memcpy(packet.data(), &h, sizeof h);
  return packet;
}

}  // namespace marketfeed
