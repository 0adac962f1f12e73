// A started desktop (SDL's offscreen driver unless the environment names
// another) and helpers that collect the messages the queue delivers.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/window/Window.h"

namespace platform::window {

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(Startup());
  }
  void TearDown() override {
    windows_.clear();
    Shutdown();
  }
  Window* Make(int x, int y, int w, int h, WindowKind kind = WindowKind::TopLevel, Window* owner = nullptr) {
    WindowParams p;
    p.kind = kind;
    p.owner = owner;
    p.x = x;
    p.y = y;
    p.width = w;
    p.height = h;
    p.title = L"测试";
    auto win = Window::Create(p);
    EXPECT_NE(win, nullptr);
    windows_.push_back(std::move(win));
    return windows_.back().get();
  }
  // Every message queued now (injected events are translated on the way).
  std::vector<Message> Drain() {
    std::vector<Message> out;
    Message m;
    while (PeekMessage(m)) out.push_back(m);
    return out;
  }
  // Only the messages of the given ids.
  static std::vector<Message> Only(const std::vector<Message>& all, std::initializer_list<unsigned> ids) {
    std::vector<Message> out;
    for (const Message& m : all)
      for (unsigned id : ids)
        if (m.message == id) out.push_back(m);
    return out;
  }
  static int Count(const std::vector<Message>& all, unsigned id, const Window* w = nullptr) {
    int n = 0;
    for (const Message& m : all) n += m.message == id && (!w || m.window == w);
    return n;
  }
  std::vector<std::unique_ptr<Window>> windows_;
};

}  // namespace platform::window
