/*
 * Builds the hint page as one HTML text, makes the addresses that open it, and decides which
 * addresses may be opened. Progress travels in the address: withNextStep writes the solved and
 * next puzzles after the '#', and the script in the page's tail reads them back to fold, open and
 * scroll. isHintPageAddress takes such addresses apart again, so plainFragment has to accept every
 * character the address makers put in a fragment. The same directory must be given for making an
 * address and for checking it.
 */
#include "platform/hint_page.h"

#include <cctype>
#include <cstdlib>

#include "platform/data_dirs.h"
#include "platform/web_address.h"

namespace kh {
namespace {

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
bool plainNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

// A fragment the page reads: "solved=1,3,16" and the like, nothing that
// could be taken for more than that.
bool plainFragment(const std::string& fragment) {
    for (char c : fragment)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '=' || c == ',' || c == '&' || c == '-' || c == '_'))
            return false;
    return true;
}

// Characters an address carries as they are; the rest as %XX.
std::string percentEncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: 0x20 gives '2'
            // and '0'.
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// False for a broken %XX or one that stands for a control character.
bool percentDecode(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits are tested because strtol would also take a sign or a space, reading "+4" as
        // 4. "%4" at the end of the text fails on length.
        if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
            return false;
        char code = static_cast<char>(std::strtol(in.substr(i + 1, 2).c_str(), nullptr, 16));
        if (static_cast<unsigned char>(code) < 0x20 || code == 0x7f) return false;
        out += code;
        // Skips the two digits; the loop's own step skips the '%'.
        i += 2;
    }
    return true;
}

// Each character is replaced in a single pass, so the '&' of an entity just written is not escaped
// again.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Ends inside an open main element, which kPageTail closes. The style rules hang on the class
// names hintPageHtml writes, so rename them in both. The text must not contain a closing
// parenthesis directly followed by a double quote, as that ends the raw string.
constexpr const char* kPageHead = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Keyhole - hints</title>
<style>
  :root { --walnut: #5a3a20; --dark-walnut: #2e1e12; --brass: #c8963c; --pale-brass: #f0d890;
          --parchment: #efe2c2; --ink: #2a1c10; --candle: #ffd98a; }
  * { box-sizing: border-box; }
  body { margin: 0; background: var(--dark-walnut); color: var(--ink);
         font: 18px/1.5 Georgia, "Times New Roman", serif; }
  header, main { max-width: 40rem; margin: 0 auto; padding: 0 12px; }
  header { color: var(--parchment); padding-top: 20px; padding-bottom: 8px; }
  h1 { margin: 0 0 8px; color: var(--pale-brass); font-size: 1.6rem; }
  header p { margin: 0 0 8px; }
  .puzzle { margin: 12px 0; background: var(--walnut); border: 3px solid var(--brass); border-radius: 10px; }
  .puzzle > summary { display: flex; flex-direction: column; min-height: 56px; padding: 12px 16px;
                      cursor: pointer; color: var(--parchment); list-style: none; }
  .puzzle > summary::-webkit-details-marker { display: none; }
  .puzzle > summary:focus-visible, .step > summary:focus-visible { outline: 3px solid var(--candle); }
  .room { font-size: 0.85rem; color: var(--pale-brass); text-transform: uppercase; letter-spacing: 0.06em; }
  .title { font-size: 1.2rem; font-weight: bold; }
  .done { display: none; font-size: 0.85rem; color: var(--candle); }
  .solved .done { display: inline; }
  .solved > summary { opacity: 0.75; }
  .steps { padding: 0 12px 12px; }
  .step { margin: 8px 0; background: var(--parchment); border-radius: 8px; }
  .step > summary { min-height: 52px; padding: 13px 16px; cursor: pointer; font-weight: bold;
                    color: var(--dark-walnut); border: 2px solid var(--brass); border-radius: 8px; }
  .step[open] > summary { border-bottom-left-radius: 0; border-bottom-right-radius: 0; background: var(--pale-brass); }
  .step p { margin: 0; padding: 12px 16px 16px; }
  .all-done { display: none; color: var(--candle); }
  .finished .all-done { display: block; }
</style>
</head>
<body>
<header>
<h1>Hints for the house</h1>
<p>Stuck on a lock? Open the puzzle you are on and ask for as little help as you like: a nudge first, then a hint, and the answer only if you need it.</p>
<p class="all-done">Every puzzle in the house is solved. Only the front door is left: you have its key.</p>
</header>
<main>
)";

// The script finds puzzles by the "puzzle" class and the data-puzzle attribute, and the first step
// by the "nudge" class, all written by hintPageHtml. The raw string's ending rule holds here too.
constexpr const char* kPageTail = R"(</main>
<script>
  // The game says which puzzles are solved, and which one its next step
  // serves: hints.html#next=7&solved=1,3,16. Read again when only the
  // fragment changes (the page already open).
  function showProgress() {
    var found = /(?:^#|&)solved=([0-9,]*)/.exec(location.hash);
    var next = /(?:^#|&)next=([0-9]+)/.exec(location.hash);
    var solved = {};
    if (found) found[1].split(",").forEach(function (n) { if (n) solved[n] = true; });
    var first = null, atNext = null;
    Array.prototype.forEach.call(document.querySelectorAll("details.puzzle"), function (p) {
      var done = !!solved[p.getAttribute("data-puzzle")];
      p.classList.toggle("solved", done);
      if (done) p.open = false;  // folded away: the player is past it
      if (!done && !first) first = p;
      if (next && p.getAttribute("data-puzzle") === next[1]) atNext = p;
    });
    document.body.classList.toggle("finished", !first && !atNext);
    if (atNext) {
      // Where the player is: that puzzle open with its nudge; the hint and
      // the answer a tap each.
      atNext.open = true;
      var nudge = atNext.querySelector("details.nudge");
      if (nudge) nudge.open = true;
      atNext.scrollIntoView();
    } else if (first) {
      first.open = true;
      if (found) first.scrollIntoView();
    }
  }
  showProgress();
  window.addEventListener("hashchange", showProgress);
</script>
</body>
</html>
)";

}  // namespace

std::string hintDirectory() {
#ifdef KEYHOLE_HINT_DIR
    // An installed data folder wins over the folder compiled in. The call may throw ContentError
    // when that data folder is incomplete.
    if (const std::string& installed = installedDataFolder(); !installed.empty()) return installed + "/hints";
    return KEYHOLE_HINT_DIR;
#else
    return "";
#endif
}

std::string hintPageAddress(const std::string& dir) {
    if (dir.empty()) return kHintPageName;
    return "file://" + percentEncodePath(dir + "/" + kHintPageName);
}

// Expects a page without a fragment, as it adds its own '#'. Solved puzzles 1, 3 and 16 give
// "#solved=1,3,16", in the order of the list.
std::string withSolvedPuzzles(const std::string& page, const std::vector<int>& solved) {
    if (solved.empty()) return page;
    std::string url = page + "#solved=";
    for (std::size_t i = 0; i < solved.size(); ++i) url += (i ? "," : "") + std::to_string(solved[i]);
    return url;
}

std::string withNextStep(const std::string& page, int nextPuzzle, const std::vector<int>& solved) {
    if (nextPuzzle <= 0) return withSolvedPuzzles(page, solved);
    std::string url = page + "#next=" + std::to_string(nextPuzzle);
    // The empty page leaves just "#solved=1,3", and substr drops its '#': next 7 gives
    // "#next=7&solved=1,3". The test for an empty list is needed, since substr(1) on an empty
    // string throws.
    if (!solved.empty()) url += "&" + withSolvedPuzzles("", solved).substr(1);
    return url;
}

bool isHintPageAddress(const std::string& url, const std::string& dir) {
    const std::size_t hash = url.find('#');
    // Without a '#', hash is npos and substr takes the whole address.
    const std::string page = url.substr(0, hash);
    if (hash != std::string::npos && !plainFragment(url.substr(hash + 1))) return false;
    if (dir.empty()) return page == kHintPageName;
    const std::string scheme = "file://";
    if (!page.starts_with(scheme)) return false;
    std::string path;
    // Decoding comes before the comparisons, so an encoded space matches the one in dir, and
    // "%2E%2E" is already ".." when the parts are tested.
    if (!percentDecode(page.substr(scheme.size()), path)) return false;
    // The slash is part of the comparison; without it "/opt/hints2/a.html" would pass for dir
    // "/opt/hints".
    if (!path.starts_with(dir + "/")) return false;
    // Below the folder: plain names only, so no "..", no second folder tree.
    const std::string rest = path.substr(dir.size() + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = rest.find('/', start);
        const std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part comes from a doubled slash, a slash at the end, or an address that stops
        // at the folder itself.
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!plainNameChar(c)) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return rest.ends_with(".html");
}

bool isOpenableAddress(const std::string& url, const std::string& dir) {
    return isWebAddress(url) || isHintPageAddress(url, dir);
}

// Puzzles appear in the order given, and the script opens the first unsolved one when no next step
// is named, so that order matters. The number goes in unescaped as it is only digits or a sign;
// the texts go through escapeHtml.
std::string hintPageHtml(const std::vector<PuzzleHint>& hints) {
    std::string page = kPageHead;
    for (const PuzzleHint& h : hints) {
        const std::string n = std::to_string(h.puzzle);
        page += "<details class=\"puzzle\" id=\"puzzle-" + n + "\" data-puzzle=\"" + n + "\">\n";
        page += "<summary><span class=\"room\">" + escapeHtml(h.room) + "</span><span class=\"title\">" +
                escapeHtml(h.title) + "</span><span class=\"done\">Solved</span></summary>\n";
        page += "<div class=\"steps\">\n";
        // Holds pointers to the strings of h, so no text is copied; asks must keep the same order,
        // as both are read with one index.
        const std::pair<const char*, const std::string*> steps[] = {
            {"nudge", &h.nudge}, {"hint", &h.hint}, {"answer", &h.answer}};
        const char* asks[] = {"A nudge", "A hint", "The answer"};
        for (std::size_t i = 0; i < 3; ++i)
            page += std::string("<details class=\"step ") + steps[i].first + "\"><summary>" + asks[i] +
                    "</summary><p>" + escapeHtml(*steps[i].second) + "</p></details>\n";
        page += "</div>\n</details>\n";
    }
    page += kPageTail;
    return page;
}

}  // namespace kh
