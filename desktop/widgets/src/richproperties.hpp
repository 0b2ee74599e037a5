#pragma once
// Inside the layer only: what the rich edit's sources share. The document's formats carry the
// rich-text model's fields as these user properties of Qt's formats.
#include <QTextEdit>
#include <QTextFormat>

#include "desktop/richedit.hpp"

namespace dsk {

enum RichProperty : int {
    kPropEffects = QTextFormat::UserProperty + 1,
    kPropHeight,
    kPropOffset,
    kPropColor,
    kPropBackColor,
    kPropCharset,
    kPropPitch,
    kPropFace,
    kPropWeight,
    kPropSpacing,
    kPropLcid,
    kPropKerning,
    kPropUnderline,
    kPropAnimation,
    kPropLink,
    kPropLeft,
    kPropRight,
    kPropFirst,
    kPropTabs,
};

// The rich edit's editor.
inline QTextEdit* RichEditWidget(const TCustomRichEdit* c)
{
    return static_cast<QTextEdit*>(c->Widget());
}

} // namespace dsk
