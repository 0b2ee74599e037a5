/*
 * Checks how EQuorvani builds its message and user text from context, method, technical text and
 * user text, and how AnnotateException adds notes while an exception passes through handlers. The
 * annotation tests throw, annotate inside a catch block and rethrow, then compare the text that
 * arrives at the outer handler.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "desktop/quorobj.hpp"

namespace {

using dsk::EQuorvani;

TEST(EQuorvani, MessageAndUserTextFromTheFourTexts)
{
    struct Case {
        const char *context, *method, *technical, *user, *message, *userText;
    };
    const Case cases[] = {
        {"TFlow", "Init", "failed", "", "TFlow.Init: failed", "failed"},
        {"TFlow", "Init:", "failed", "", "TFlow.Init: failed", "failed"},
        {"TApp", ".AddModel: ", "x", "", "TApp.AddModel: x", "x"},
        {"", "WindowsToQuorMsgResult: ", "Not enough memory to create message box.", "Niet genoeg geheugen.",
         "WindowsToQuorMsgResult: Not enough memory to create message box.", "Niet genoeg geheugen."},
        {"TObj", "Destroy", "gone", "", "TObj.Destroy: gone", "gone"},
        {"TObj", "Run \t\r\n", "t", "", "TObj.Run: t", "t"},
        // Neither user nor technical text: the whole message is shown to the user.
        {"TFlow", "Init", "", "", "TFlow.Init: ", "TFlow.Init: "},
        // An empty method after a context gets no point.
        {"TFlow", "", "t", "", "TFlow: t", "t"},
        {"", "", "", "", ": ", ": "},
    };
    // The message is context, point, trimmed method, colon and technical text: "TApp" with
    // ".AddModel: " and "x" gives "TApp.AddModel: x". The user text falls back to the technical
    // text, and then to the whole message.
    for (const auto& c : cases) {
        const EQuorvani e(c.context, c.method, c.technical, c.user);
        EXPECT_EQ(e.Message(), c.message) << c.context << "|" << c.method;
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.UserText(), c.userText) << c.context << "|" << c.method;
        // The method name is kept as it was passed in, so "Init:" still has its colon here
        // although the message has lost it.
        EXPECT_EQ(e.MethodName(), c.method);
    }
}

// Passes an exception through two handlers, the way every method of the library does.
template <typename E>
std::string annotated_twice(E thrown)
{
    try {
        try {
            throw thrown;
        } catch (...) {
            // Has to run inside a handler, since it works on the exception being handled. The bare
            // throw passes on that same object; on a false result nothing is rethrown and the
            // function ends at "not reached".
            if (dsk::AnnotateException("TInner", "Run", ""))
                throw;
        }
    } catch (...) {
        try {
            if (dsk::AnnotateException("", "InStr", ": note"))
                throw;
        } catch (const E& e) {
            // Catching by E proves that the type survived both handlers.
            return e.what();
        }
    }
    return "not reached";
}

TEST(AnnotateException, NotesAccumulateInnermostFirstAndTheSameTypeTravelsOn)
{
    // The text grows from "TA.B: c" to "TA.B: c <TInner.Run>", and the outer handler then appends
    // "<InStr: note>".
    EXPECT_EQ(annotated_twice(EQuorvani("TA", "B", "c")), "TA.B: c <TInner.Run> <InStr: note>");
    EXPECT_EQ(annotated_twice(dsk::EAssertionFailed("x")), "x <TInner.Run> <InStr: note>");
    // Outside the family the exception keeps its state but still travels on.
    EXPECT_EQ(annotated_twice(std::runtime_error("plain")), "plain");
}

TEST(AnnotateException, NoteForms)
{
    const struct {
        const char *context, *method, *text, *note;
    } cases[] = {
        {"TFinalizationList", ".Finalize: ", "Error during freeing all instances.",
         "<TFinalizationList.Finalize: Error during freeing all instances.>"},
        {"", "InStr", "", "<InStr>"},
        {"", "GlobalAppDestroy", "Freeing GLOBAL_APP went wrong", "<GlobalAppDestroyFreeing GLOBAL_APP went wrong>"},
        {"TX", "Destroy", "", "<TX.Destroy>"},
    };
    for (const auto& c : cases) {
        try {
            try {
                throw dsk::Exception("m");
            } catch (...) {
                EXPECT_TRUE(dsk::AnnotateException(c.context, c.method, c.text));
                throw;
            }
        } catch (const dsk::Exception& e) {
            // A space separates message and note, but method and text are joined as they are, so a
            // separator has to come from the caller.
            EXPECT_EQ(e.Message(), std::string("m ") + c.note);
        }
    }
}

} // namespace
