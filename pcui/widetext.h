// Texts of the library's own language on windows of the ANSI framework: the dialog manager
// hands ANSI windows their template texts through the ANSI code page, which cannot hold
// every character of the library's language, so the texts are put back in UTF-16.
#pragma once

#include <windows.h>

#include <string>

namespace pcui {

// The string resource of the module, in UTF-16 (empty when missing).
std::wstring LoadText(HINSTANCE module, UINT id);
// Sets the caption of the dialog and the texts of its controls from the dialog template
// (a DIALOGEX resource of the module) as the template holds them. Controls the template
// gives no text keep theirs. From then on the dialog answers its text messages in UTF-16.
void ApplyTemplateTexts(HWND dialog, HINSTANCE module, UINT templateId);
// Sets the text of a window whose own procedure is ANSI (a dialog of the framework or of the
// system) in UTF-16; from then on the window answers its text messages in UTF-16.
void SetWideCaption(HWND window, const std::wstring& text);
// The caption of the module's dialog template (empty when it has none).
std::wstring TemplateCaption(HINSTANCE module, UINT templateId);
// A message box with the module's strings as text and caption; answers MessageBoxW's result.
int MessageBoxOf(HWND owner, HINSTANCE module, UINT text, UINT caption, UINT type);

}  // namespace pcui
