/*
 * Calls the mailbox library VLMBOX32.dll through exports looked up by name, so the program also
 * runs without it. Library loads the module on first use, Function finds an export in it, and each
 * wrapper calls that export or falls back to a default. Pointers for fixed names are looked up
 * once and kept.
 */
#include "mbxlink.h"

namespace mbx {
namespace {

// A failed load is kept too and not tried again; the module is not freed here, so kept pointers
// stay valid.
HMODULE Library() {
  static HMODULE module = ::LoadLibraryA("VLMBOX32.dll");
  return module;
}

// F must match the export's signature and calling convention; nothing checks it.
template <typename F>
F Function(const char* name) {
  HMODULE m = Library();
  return m ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name))) : nullptr;
}

}  // namespace

BOOL Available() { return Library() != NULL; }

int ValidatePassword(long mailbox, CWnd* parent) {
  static auto f = Function<int(__cdecl*)(long, CWnd*)>("ValidatePassword");
  return f ? f(mailbox, parent) : 0;
}

int HaveMailboxesChanged(long* stamp) {
  static auto f = Function<int(__cdecl*)(long*)>("HaveMailboxesChanged");
  return f ? f(stamp) : 0;
}

// Without the export the mailbox number itself serves as the handle.
unsigned long GetFapiAccessHandle(long mailbox) {
  static auto f = Function<unsigned long(__cdecl*)(long)>("GetFapiAccessHandle");
  return f ? f(mailbox) : (unsigned long)mailbox;
}

long GetDefaultMailboxNumber() {
  static auto f = Function<long(__cdecl*)()>("GetDefaultMailboxNumber");
  return f ? f() : 0;
}

int IsValidMBNumber(long number, int flag) {
  static auto f = Function<int(__cdecl*)(long, int)>("IsValidMBNumber");
  return f ? f(number, flag) : 0;
}

int GetMailboxCount() {
  static auto f = Function<int(__cdecl*)()>("GetMailboxCount");
  return f ? f() : 0;
}

void GetMailboxNumbers(unsigned long* numbers, int count) {
  static auto f = Function<void(__cdecl*)(unsigned long*, int)>("GetMailboxNumbers");
  if (f) f(numbers, count);
}

int GetMailboxType(long mailbox) {
  static auto f = Function<int(__cdecl*)(long)>("GetMailboxType");
  return f ? f(mailbox) : 0;
}

CString GetMailboxName(unsigned long mailbox) {
  static auto f = Function<CString(__cdecl*)(unsigned long)>("GetMailboxName");
  return f ? f(mailbox) : CString();
}

// The pointer is not static: the name varies, and a static would keep the first getter.
int GetMailboxValue(const char* getter, long mailbox) {
  auto f = Function<int(__cdecl*)(long)>(getter);
  return f ? f(mailbox) : 0;
}

CString GetMailboxText(const char* getter, long mailbox) {
  auto f = Function<CString(__cdecl*)(long)>(getter);
  return f ? f(mailbox) : CString();
}

void SetMailboxValue(const char* setter, int value) {
  if (auto f = Function<void(__cdecl*)(int)>(setter)) f(value);
}

void SetMailboxText(const char* setter, const char* text) {
  if (auto f = Function<void(__cdecl*)(const char*)>(setter)) f(text);
}

}  // namespace mbx
