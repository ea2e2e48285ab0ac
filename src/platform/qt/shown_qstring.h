#pragma once
// A Qt text as it is shown (platform/shown_text.h): its traditional form
// in traditional mode.
#include <QString>

#include "platform/shown_text.h"

namespace lumo {

inline QString ShownQString(const QString& text) {
  if (!TraditionalShown()) return text;
  return QString::fromStdU16String(ShownText(std::u16string_view(text.toStdU16String())));
}

}  // namespace lumo
