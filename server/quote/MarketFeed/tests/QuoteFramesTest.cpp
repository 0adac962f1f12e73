/*
 * Checks the quote frame code by round trips: payloads are compressed, encrypted and framed here,
 * and ParseQuoteFrames must hand back the original bytes. Payload makes predictable content, Frame
 * puts the four-byte head before it, and Collector supplies the handler that records what comes
 * out. The parser's result steers its caller: it is the number of bytes consumed, with an
 * unfinished frame left for the next read, or -1 for a broken stream. Hello and heartbeat packets
 * are checked field by field and then sent through the same parser.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QuoteFrames.h"

using namespace marketfeed;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts up from the seed and wraps at 256: Payload(40, 0xF0) runs from 0xF0 to 0xFF and then from
// 0x00 to 0x17. Two different seeds differ at every position, so a byte from the wrong payload
// shows up.
Bytes Payload(std::size_t n, std::uint8_t seed) {
  Bytes p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(seed + i);
  return p;
}

// The length goes low byte first and leaves out the head: 378 (0x017A) becomes 0x7A, 0x01. Two
// bytes hold at most 65535; a larger size would lose its upper bits.
Bytes Frame(char kind, const Bytes& payload) {
  Bytes f = {'C', static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(payload.size() & 0xFF),
             static_cast<std::uint8_t>(payload.size() >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

void Append(Bytes* to, const Bytes& b) { to->insert(to->end(), b.begin(), b.end()); }

struct Collector {
  std::vector<Bytes> payloads;
  // Captures this, so the Collector must stay in place while the handler is in use: the handler of
  // a copy would still fill the first object's payloads.
  FrameHandler handler = [this](const std::uint8_t* f, std::size_t n) {
    EXPECT_EQ(f[0], 'C');
    // Whatever kind was sent, the handler sees a plain frame: kind '1', with the length of the
    // unpacked payload.
    EXPECT_EQ(f[1], '1');
    EXPECT_EQ(static_cast<std::size_t>(f[2] | (f[3] << 8)), n - 4);
    payloads.emplace_back(f + 4, f + n);
  };
};

TIdeaKey Key(const char* text) {
  TIdeaKey k;
  IdeaSetKey(&k, reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(std::strlen(text)));
  return k;
}

}  // namespace

TEST(QuoteFrames, WholeFramesAreHandedOverAndACutOneWaits) {
  const Bytes a = Payload(60, 1), b = Payload(100, 2), c = Payload(80, 3);
  Bytes stream;
  Append(&stream, Frame('1', a));
  Append(&stream, Frame('1', b));
  const Bytes third = Frame('1', c);
  stream.insert(stream.end(), third.begin(), third.begin() + 10);  // head and a little
  Collector got;
  const int used = ParseQuoteFrames(stream.data(), stream.size(), &got.handler, nullptr);
  // Two frames of 60 and 100 bytes plus their heads make 168; the last 10 of the 178 bytes are not
  // consumed and must be kept by the caller.
  EXPECT_EQ(used, 64 + 104);
  ASSERT_EQ(got.payloads.size(), 2u);
  EXPECT_EQ(got.payloads[0], a);
  EXPECT_EQ(got.payloads[1], b);
  // The next read completes the third.
  Bytes rest(stream.begin() + used, stream.end());
  rest.insert(rest.end(), third.begin() + 10, third.end());
  EXPECT_EQ(ParseQuoteFrames(rest.data(), rest.size(), &got.handler, nullptr), static_cast<int>(rest.size()));
  ASSERT_EQ(got.payloads.size(), 3u);
  EXPECT_EQ(got.payloads[2], c);
}

TEST(QuoteFrames, EveryKindIsDeliveredPlainOrDropped) {
  const TIdeaKey key = Key("0123456789ABCDEF");
  const Bytes p = Payload(378, 7);
  Bytes lzo;
  ASSERT_TRUE(LzoCompress(p.data(), p.size(), &lzo));
  Bytes enc(p);
  IdeaEncrypt(enc.data(), enc.data(), static_cast<std::int32_t>(enc.size()), &key);
  // Kind '5' is compressed first and encrypted second, so the receiver has to decrypt before it
  // unpacks.
  Bytes encLzo(lzo);
  IdeaEncrypt(encLzo.data(), encLzo.data(), static_cast<std::int32_t>(encLzo.size()), &key);

  struct Case {
    const char* name;
    Bytes frame;
    bool withKey;
    // False means the handler is not called for the frame, yet its bytes still count as consumed.
    bool delivered;
  } cases[] = {
      {"plain", Frame('1', p), false, true},
      {"compressed", Frame('3', lzo), false, true},
      {"encrypted with key", Frame('4', enc), true, true},
      {"encrypted without key", Frame('4', enc), false, false},
      {"both with key", Frame('5', encLzo), true, true},
      {"both without key", Frame('5', encLzo), false, false},
      {"broken compression", Frame('3', Payload(40, 0xF0)), false, false},
      {"unknown kind 7", Frame('7', p), true, false},
  };
  // The expected result is the full stream size in every case: an unreadable payload loses one
  // frame, while -1 is kept for a broken head.
  for (const Case& c : cases) {
    // A plain frame behind each shows that parsing goes on.
    Bytes stream = c.frame;
    Append(&stream, Frame('1', Payload(8, 9)));
    Collector got;
    EXPECT_EQ(ParseQuoteFrames(stream.data(), stream.size(), &got.handler, c.withKey ? &key : nullptr),
              static_cast<int>(stream.size()))
        << c.name;
    ASSERT_EQ(got.payloads.size(), c.delivered ? 2u : 1u) << c.name;
    if (c.delivered) {
      EXPECT_EQ(got.payloads[0], p) << c.name;
    }
    EXPECT_EQ(got.payloads.back(), Payload(8, 9)) << c.name;
  }
}

// Every unpacked frame is built in the receive thread's own room, reused
// from frame to frame: a short frame after a long one carries none of the
// long one's bytes, and two links' threads parsing at once never see each
// other's.
TEST(QuoteFrames, UnpackedFramesKeepTheirOwnBytesAcrossFramesAndThreads) {
  const TIdeaKey key = Key("scratch-room-key");
  struct Sent {
    Bytes payload;
    Bytes frame;
  };
  // Builds up to 15 frames, five sizes in three kinds, with long payloads before short ones so
  // that leftovers would be noticed. The seed grows with each frame kept, giving neighbours
  // different bytes.
  auto framesOf = [&](std::uint8_t seed) {
    std::vector<Sent> out;
    for (std::size_t n : {30000u, 700u, 9u, 32768u, 57u}) {
      for (char kind : {'3', '4', '5'}) {
        Bytes p = Payload(n, static_cast<std::uint8_t>(seed + out.size()));
        Bytes body = p;
        if (kind != '4') {
          Bytes packed;
          // A combination that does not compress or does not fit a frame is left out, so the list
          // can be shorter than 15; the check for at least 12 below keeps the test from passing on
          // a nearly empty list.
          if (!LzoCompress(p.data(), p.size(), &packed) || packed.size() > kMaxFramePayload) continue;
          body = packed;
        }
        if (kind != '3') IdeaEncrypt(body.data(), body.data(), static_cast<std::int32_t>(body.size()), &key);
        out.push_back({p, Frame(kind, body)});
      }
    }
    return out;
  };
  // Each call has its own Collector, so the two threads share only the key and read-only input. A
  // round delivers every frame twice, which makes 40 deliveries per frame over 20 rounds.
  auto parseAll = [&](const std::vector<Sent>& frames, int rounds, std::vector<Bytes>* got) {
    Collector c;
    for (int r = 0; r < rounds; ++r) {
      Bytes stream;
      for (const Sent& s : frames) Append(&stream, s.frame);
      // Frame by frame and all in one call.
      for (const Sent& s : frames) ParseQuoteFrames(s.frame.data(), s.frame.size(), &c.handler, &key);
      ParseQuoteFrames(stream.data(), stream.size(), &c.handler, &key);
    }
    *got = std::move(c.payloads);
  };
  const std::vector<Sent> a = framesOf(1), b = framesOf(101);
  ASSERT_GE(a.size(), 12u);
  std::vector<Bytes> gotA, gotB;
  std::thread other([&] { parseAll(b, 20, &gotB); });
  parseAll(a, 20, &gotA);
  // The join must come before gotB is read, since the other thread fills it at the end of
  // parseAll.
  other.join();
  for (const auto& [sent, got] : {std::pair{&a, &gotA}, std::pair{&b, &gotB}}) {
    ASSERT_EQ(got->size(), 40 * sent->size());
    for (std::size_t i = 0; i < got->size(); ++i)
      ASSERT_EQ((*got)[i], (*sent)[i % sent->size()].payload) << "frame " << i % sent->size();
  }
}

TEST(QuoteFrames, BrokenStreamsReturnMinusOne) {
  Collector got;
  Bytes noTag = Frame('1', Payload(4, 0));
  noTag[0] = 'D';
  EXPECT_EQ(ParseQuoteFrames(noTag.data(), noTag.size(), &got.handler, nullptr), -1);
  // Low byte first, 0x01 0x80 is 0x8001. The head alone is enough for the refusal; no payload has
  // to arrive.
  const Bytes tooLong = {'C', '1', 0x01, 0x80};  // 32769
  EXPECT_EQ(ParseQuoteFrames(tooLong.data(), tooLong.size(), &got.handler, nullptr), -1);
  const Bytes max = {'C', '1', 0x00, 0x80};  // 32768 announced, not all here
  EXPECT_EQ(ParseQuoteFrames(max.data(), max.size(), &got.handler, nullptr), 0);
  EXPECT_TRUE(got.payloads.empty());
  // Fewer than four bytes wait; no handler consumes everything.
  EXPECT_EQ(ParseQuoteFrames(noTag.data(), 3, &got.handler, nullptr), 0);
  // With a null handler even the wrong tag is not looked at: all 8 bytes count as consumed.
  EXPECT_EQ(ParseQuoteFrames(noTag.data(), noTag.size(), nullptr, nullptr), static_cast<int>(noTag.size()));
}

TEST(QuoteFrames, HelloAndHeartbeatPackets) {
  const std::string pub(184, 'K');
  const Bytes hello = BuildHelloPacket(2052, pub);
  ASSERT_EQ(hello.size(), 378u);
  TPacketHeader h;
  std::memcpy(&h, hello.data(), sizeof h);
  // The unary + yields a copy widened to at least int, so gtest takes no reference to the member
  // and a failure prints numbers instead of characters.
  EXPECT_EQ(+h.HeaderTag, 4);
  EXPECT_EQ(+h.Language, 2052);
  EXPECT_EQ(+h.HelloFlag, 2);
  EXPECT_EQ(+h.Command, kCmdHello);
  EXPECT_EQ(+h.LastFlag, '0');
  // 322 bytes of record after the 56-byte header give the 378 checked above.
  EXPECT_EQ(+h.RecordSize, 322);
  EXPECT_EQ(+h.RecordCount, 1);
  EXPECT_EQ(hello[56 + 4], 2);  // HelloVersion
  // The string is read up to its first zero byte, so this also needs the terminator at 56 + 17 +
  // 184 = 257, checked next.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hello.data() + 56 + 17)), pub);
  EXPECT_EQ(hello[56 + 17 + 184], 0);
  const Bytes framed = CompressedFrame(hello.data(), hello.size());
  Collector got;
  ASSERT_EQ(ParseQuoteFrames(framed.data(), framed.size(), &got.handler, nullptr), static_cast<int>(framed.size()));
  ASSERT_EQ(got.payloads.size(), 1u);
  EXPECT_EQ(got.payloads[0], hello);

  const Bytes beat = BuildHeartbeatPacket(1033);
  ASSERT_EQ(beat.size(), 56u);
  std::memcpy(&h, beat.data(), sizeof h);
  EXPECT_EQ(+h.Command, kCmdHeartbeat);
  EXPECT_EQ(+h.HelloFlag, 2);
  EXPECT_EQ(+h.RecordSize, 0);
  // A heartbeat is a bare header: the count stays 1 although the record size is 0.
  EXPECT_EQ(+h.RecordCount, 1);
  const TIdeaKey key = Key("heartbeat-key-16");
  const Bytes enc = EncryptedFrame(beat.data(), beat.size(), key);
  // Encryption keeps the length: 56 bytes plus the 4-byte head.
  ASSERT_EQ(enc.size(), 60u);
  EXPECT_EQ(enc[1], '4');
  ASSERT_EQ(ParseQuoteFrames(enc.data(), enc.size(), &got.handler, &key), 60);
  EXPECT_EQ(got.payloads.back(), beat);
}
