/*
 * Turns the verdict on a decryption's output into words for the user. One path builds a note and
 * prints it unless it is empty; the other takes the verdict carried by an EVerdictError and says
 * why the source was kept. Both share one helper, so "-" reads as standard output in either.
 */
#include "cli/Verdict.h"

#include "cli/Complain.h"
#include "cli/Options.h"

namespace morvane::cli {

std::string OutputName(const std::string& output) { return output == StandardStream ? "standard output" : output; }

std::string VerdictNote(const TVerdict& v, const std::string& output) {
    const std::string name = OutputName(output);
    std::string note;
    // Reason is tested before Kind, so these two cases ask about the IV or the mode, not the
    // password, whatever the Kind.
    if (v.Reason == TVerdictReason::FirstBlock)
        note = "the first block of " + name + " looks like random data: was the IV right?";
    else if (v.Reason == TVerdictReason::NotChained)
        note = name + " looks like random data: " + Explain(v) + "; was the mode right?";
    else if (v.Kind == TVerdictKind::Random) note = name + " looks like random data: was the password right?";
    else if (v.Kind == TVerdictKind::CannotTell) note = "cannot tell whether " + name + " is right: " + Explain(v);
    else if (!v.LooksLike.empty()) note = name + " looks like: " + v.LooksLike;
    return note;
}

void NoteVerdict(const TVerdict& v, const std::string& output) {
    if (const std::string note = VerdictNote(v, output); !note.empty()) Note(note);
}

std::string WipeRefusal(const EVerdictError& e, const std::string& output) {
    const TVerdict& v = e.Verdict();
    const std::string start = "not wiping " + e.Source() + ": ";
    if (v.Reason == TVerdictReason::FirstBlock)
        return start + "the first block of the output looks like random data; the IV may be wrong";
    // NotChained has no branch of its own here: with Kind Random it gets this text, which
    // therefore names the mode too.
    if (v.Kind == TVerdictKind::Random)
        return start + "the output looks like random data; the password, mode, IV or rounds may be wrong";
    return start + "cannot tell whether " + OutputName(output) + " is right (" + Explain(v) + "); check " +
           OutputName(output) + ", then run morvane-cli wipe " + e.Source();
}

}  // namespace morvane::cli
