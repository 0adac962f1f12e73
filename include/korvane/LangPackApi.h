// The language service (client plug-in LangPack): texts of every client
// plug-in in three languages, looked up by section and number. Fetch it with
// CreatePluginApi(L"LangPack", kLangPackVersion); every call returns a new
// object with its own section; hand it back through FreePluginApi.
#pragma once

inline constexpr const wchar_t* kLangPackName = L"LangPack";
inline constexpr const wchar_t* kLangPackVersion = L"9.3.0.1";

// Language types: 0 Simplified Chinese (2052, "CHS"), 1 Traditional Chinese
// (1028, "CHT"), 2 English (1033, "ENU").
class ILangPack {
 public:
  // Selects this object's section (exact, case-sensitive). False, and every
  // later GetString gives the empty text, when the section is not registered.
  virtual bool SetModule(const wchar_t* section) = 0;
  virtual int GetLangId() = 0;
  virtual int GetLangType() = 0;
  virtual const wchar_t* GetLangName() = 0;
  // Text `id` of the section in language `type` (outside 0..2, e.g. -1: the
  // process's language). Never null; valid until the process ends.
  virtual const wchar_t* GetString(int id, int type) = 0;
  // 1028 -> 1, 1033 -> 2, anything else 0.
  virtual int LangIdToType(int id) = 0;
  // 1 -> 1028, 2 -> 1033, anything else 2052.
  virtual int LangTypeToId(int type) = 0;

 protected:
  ~ILangPack() = default;
};
