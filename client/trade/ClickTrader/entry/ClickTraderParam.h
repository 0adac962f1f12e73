// The object other plug-ins receive as IClickTraderParam: one per
// CreatePluginApi call, holding nothing; every operation acts on the
// dispatcher.
#pragma once
#include <cstdint>

#include "OrderReplyBox.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkApi.h"

namespace clicktrader {

// The reply box of the orders other plug-ins send through InsertOrder. It
// belongs to the plug-in, not to a window, so answers are acted on whether
// or not a click-order window exists: it hears every answer on ClientLink's
// thread (a category-7 sink, registered at start-up) and acts on its own on
// the UI thread, through the dispatcher form, over MainShell's main form.
class TPluginOrders final : public korvane::ICommonUISpi {
 public:
  // UI thread: sends; false (after the "order not sent" message) when the
  // write failed, and then nothing is remembered.
  bool Send(const korvane::TOrderInsertExReq& request);
  // Reader thread.
  void OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value, const char* text) override;
  // UI thread, on the dispatcher's message.
  void HandleReply(std::uint32_t id);
  const TOrderReplyBox& Box() const { return box_; }
  // Tests: every remembered id and kept answer forgotten.
  void ResetForTest();

 private:
  TOrderReplyBox box_;
};
TPluginOrders& GetPluginOrders();

class TClickTraderParam final : public korvane::IClickTraderParam {
 public:
  VLCtrl* CreatePriceSeekPage(int flag) override;
  bool AddSettingsPage(char* name, VLCtrl* page) override;
  bool SetOrderParam(korvane::TOrderParamEntry entry) override;
  bool RemoveOrderParam(int key, const wchar_t* text) override;
  bool AddPanel(const char* name, korvane::IClickTraderPanel* panel) override;
  void InsertOrder(const void* request437) override;
  void ToggleOrderWindow() override;
  void OpenComboBuilder(const void* row457) override;
};

}  // namespace clicktrader
