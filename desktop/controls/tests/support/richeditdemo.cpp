/*
 * Fills a rich edit on a small form from a constant RTF text, passed through a memory stream, and
 * then makes it read-only.
 */
#include "support/richeditdemo.hpp"

namespace controls_test {

const char* RichEditDemoRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fprq2 Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}"
           "\\pard\\plain\\f0\\fs32\\b Servicerapport\\par"
           "\\pard\\plain\\f0\\fs20 Gewoon, {\\b vet}, {\\i schuin}, {\\ul onderstreept} en {\\cf1 rood}.\\par"
           "\\pard\\qc\\plain\\f0\\fs20 Zie http://velorne.nl/hulp\\par}";
}

RichEditDemo BuildRichEditDemo(dsk::TComponent* owner)
{
    RichEditDemo d;
    d.form = new dsk::TForm(owner);
    d.form->SetCaption("Rapport");
    d.form->SetClientSize(320, 120);
    d.edit = new dsk::TQuorRichEdit2(d.form);
    d.edit->SetParent(d.form);
    d.edit->SetBounds(8, 8, 304, 104);
    d.edit->SetTabStop(false);
    d.edit->SetAutoURLDetect(true);
    // Set before the load, so that the stream is read as RTF markup and not as plain text.
    d.edit->InputFormat = dsk::IF_RTF;
    dsk::TMemoryStream s(RichEditDemoRtf());
    d.edit->Lines().LoadFromStream(s);
    // Comes last, once the text is in place.
    d.edit->SetReadOnly(true);
    return d;
}

} // namespace controls_test
