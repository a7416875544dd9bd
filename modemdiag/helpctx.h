// The help context of the whole program: the topic F1 opens (0, or the open dialog's).
#pragma once

inline unsigned& HelpContext() {
  static unsigned context = 0;
  return context;
}
