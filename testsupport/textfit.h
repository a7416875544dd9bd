// Whether the texts of a module's dialog templates fit their controls. Every dialog template
// of the module (in every language it holds) is read; its controls are laid out in pixels
// with the dialog's own font as the dialog manager lays them out (a hidden window of the
// template's style and font gives the base units), and the caption of every static text,
// push button, check box, radio button and group box is measured with DrawText in that
// font: wrapped inside the control when the control wraps, on one line otherwise, with the
// room the control's own frame, check box or radio circle takes subtracted. Controls whose
// text is drawn by their owner, is a picture, or is deliberately cut with an ellipsis are
// not measured.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vltest {

struct TextMisfit {
    std::string dialog;   // the template's name: its number, or its name in quotes
    LANGID language = 0;
    int control = 0;      // the control's id
    std::string kind;     // "static", "push button", "check box", "radio button", "group box"
    std::string text;     // the caption as the template holds it (UTF-8)
    SIZE needed = {};     // pixels the text takes (the wrapped block for a wrapping control)
    SIZE room = {};       // pixels the control gives the text
};

// Every control of the module's dialog templates whose text does not fit. An empty list
// when all fit (and when the module holds no dialog templates).
std::vector<TextMisfit> FindTextMisfits(HMODULE module);

// The same for a module file (a program or library, looked up as LoadLibrary does, read as
// data only), or for this program when file is null. A module that cannot be read is
// reported as one misfit.
std::vector<TextMisfit> FindTextMisfits(const char* file);

// The texts a window shows that were filled at run time, which no template holds: in every
// list view in report view of the window (and of its child windows), each column's title
// and each row's cell, measured against the room the list gives the cell's text; in every
// combo box, each item against the closed box's field (any item can be chosen into it) and
// against the dropped list, and an edit box's current text against its field. Texts are
// measured in the control's own font. dialog is the window's title; kind is "list-view
// title", "list-view cell", "combo box field" or "combo box list"; control the control's id.
std::vector<TextMisfit> FindShownTextMisfits(HWND window);

// One line per misfit, for a test's failure message.
std::string DescribeMisfits(const std::vector<TextMisfit>& misfits);

// DescribeMisfits(FindTextMisfits(file)): empty when every text fits.
std::string TextMisfitReport(const char* file);

// The number of dialog templates the module holds (in all languages).
int CountDialogTemplates(HMODULE module);

// The check of a library's windows: the library file is loaded as data; empty when it holds
// dialog templates and every text fits, else what is wrong (not loaded, no templates, or
// one line per misfit).
std::string LibraryTextReport(const char* file);

} // namespace vltest
