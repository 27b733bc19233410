/*
 * Checks a picture's text in two stages. A small scanner first turns the text into a flat list of
 * start tags in document order, without nesting, and stops at the first syntax fault. The rule
 * check then tests the root's size, gathers the gradient ids, and goes through the elements one by
 * one, returning the first break it finds. A syntax fault and a broken rule reach the caller the
 * same way, as a phrase, and the size is handed over only when the whole picture has passed.
 */
#include "platform/svg_rules.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace kh {
namespace {

struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    // Line of the tag's '<', counted from 1, for use in messages.
    int line = 1;
};

// Elements both the window's rasteriser and a browser draw the same way.
const std::set<std::string>& allowedElements() {
    // Built on the first call and shared by later ones, so the reference stays valid.
    static const std::set<std::string> names{"svg",      "g",        "defs",    "path",           "rect",
                                             "circle",   "ellipse",  "line",    "polyline",       "polygon",
                                             "linearGradient", "radialGradient", "stop", "title", "desc"};
    return names;
}

// Reads the start tags of a small XML document; false with err on a syntax
// fault. Text content, comments and the XML declaration are skipped.
bool readElements(const std::string& s, std::vector<Element>& out, std::string& err) {
    size_t i = 0;
    int line = 1;
    // In this function i moves only through advance, which keeps line in step with it. In
    // "<svg>\n<g>", going from 0 to 6 passes one newline, so line becomes 2. A target past the end
    // stops at the end.
    auto advance = [&](size_t to) {
        for (; i < to && i < s.size(); ++i)
            if (s[i] == '\n') ++line;
    };
    while (i < s.size()) {
        size_t lt = s.find('<', i);
        if (lt == std::string::npos) break;
        advance(lt);
        // Comments must be tested before the general "<!" case below, which would otherwise refuse
        // them.
        if (s.compare(i, 4, "<!--") == 0) {
            size_t end = s.find("-->", i);
            // The comma expression sets err and then returns false; the other syntax faults use
            // the same form.
            if (end == std::string::npos) return err = "line " + std::to_string(line) + ": unclosed comment", false;
            advance(end + 3);
            continue;
        }
        if (s.compare(i, 2, "<?") == 0) {
            size_t end = s.find("?>", i);
            if (end == std::string::npos) return err = "line " + std::to_string(line) + ": unclosed <?", false;
            advance(end + 2);
            continue;
        }
        if (s.compare(i, 2, "<!") == 0)
            return err = "line " + std::to_string(line) + ": DOCTYPE and CDATA are not allowed", false;
        if (s.compare(i, 2, "</") == 0) {
            size_t end = s.find('>', i);
            if (end == std::string::npos) return err = "line " + std::to_string(line) + ": unclosed tag", false;
            advance(end + 1);
            continue;
        }
        Element e;
        // While p reads ahead, i stays at the '<', so a fault inside a tag spread over several
        // lines names the line where the tag starts.
        e.line = line;
        size_t p = i + 1;
        while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == ':' || s[p] == '_' || s[p] == '-'))
            e.name += s[p++];
        // A '<' followed by a space or another character that cannot be in a name ends here.
        if (e.name.empty()) return err = "line " + std::to_string(line) + ": bad tag", false;
        // Each round reads either the end of the tag or one attribute with its value.
        for (;;) {
            while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
            if (p >= s.size()) return err = "line " + std::to_string(line) + ": unclosed tag <" + e.name + ">", false;
            // "/>" and ">" end the tag alike. A '/' without '>' after it falls through, gives an
            // empty key and is refused as a bad attribute.
            if (s[p] == '>' || (s[p] == '/' && p + 1 < s.size() && s[p + 1] == '>')) {
                p += s[p] == '>' ? 1 : 2;
                break;
            }
            std::string key;
            while (p < s.size() && !std::isspace(static_cast<unsigned char>(s[p])) && s[p] != '=' && s[p] != '>' && s[p] != '/')
                key += s[p++];
            while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
            if (key.empty() || p >= s.size() || s[p] != '=')
                return err = "line " + std::to_string(line) + ": bad attribute in <" + e.name + ">", false;
            ++p;
            while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
            if (p >= s.size() || (s[p] != '"' && s[p] != '\''))
                return err = "line " + std::to_string(line) + ": attribute " + key + " needs a quoted value", false;
            // The value runs to the same kind of quote that opened it, so style="fill:url('#a')"
            // is read whole, and a '>' inside a value does not end the tag.
            char q = s[p++];
            size_t close = s.find(q, p);
            if (close == std::string::npos) return err = "line " + std::to_string(line) + ": unclosed value of " + key, false;
            e.attrs[key] = s.substr(p, close - p);
            p = close + 1;
        }
        // Only now does i pass the tag, counting the newlines inside it before the next search for
        // '<'.
        advance(p);
        out.push_back(std::move(e));
    }
    // The caller takes the first element without testing for one, so an empty list must count as a
    // failure.
    if (out.empty()) return err = "no SVG element", false;
    return true;
}

// The whole text must be a number, apart from leading white space and trailing spaces: "800 "
// passes, "800px" and "50%" do not. v is overwritten even on failure.
bool number(const std::string& text, double& v) {
    const char* b = text.c_str();
    char* end = nullptr;
    v = std::strtod(b, &end);
    if (end == b) return false;
    while (*end == ' ') ++end;
    return *end == 0;
}

// Every "url(#id)" in a value.
std::vector<std::string> references(const std::string& value) {
    std::vector<std::string> ids;
    for (size_t at = value.find("url("); at != std::string::npos; at = value.find("url(", at + 4)) {
        size_t close = value.find(')', at);
        // For "url(#a)" the bracket is at 6, so the length is 6 - 0 - 4 = 2 and inner is "#a".
        // Without a closing bracket the rest of the value is taken.
        std::string inner = value.substr(at + 4, close == std::string::npos ? std::string::npos : close - at - 4);
        while (!inner.empty() && (inner.front() == ' ' || inner.front() == '\'' || inner.front() == '"')) inner.erase(0, 1);
        while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\'' || inner.back() == '"')) inner.pop_back();
        ids.push_back(inner);
    }
    return ids;
}

}  // namespace

std::string svgRuleBreak(const std::string& text, SvgFacts& facts) {
    std::vector<Element> elements;
    std::string err;
    if (!readElements(text, elements, err)) return err;
    const Element& root = elements.front();
    if (root.name != "svg") return "the picture must start with <svg>";
    auto vb = root.attrs.find("viewBox");
    if (vb == root.attrs.end()) return "<svg> needs a viewBox";
    std::istringstream in(vb->second);
    std::string tok;
    std::vector<double> v;
    // Splits at white space first and then at commas, so "0 0 800 480" and "0,0 800,480" give the
    // same four numbers. Empty pieces, as after "0, ", are passed over.
    for (std::string part; in >> part;) {
        for (std::stringstream ps(part); std::getline(ps, tok, ',');) {
            double d;
            if (!tok.empty() && number(tok, d)) v.push_back(d);
            else if (!tok.empty()) return "viewBox must be four numbers";
        }
    }
    if (v.size() != 4) return "viewBox must be four numbers";
    double x = v[0], y = v[1], w = v[2], h = v[3];
    if (x != 0 || y != 0 || w <= 0 || h <= 0) return "viewBox must be \"0 0 W H\" with a positive size";
    // The window's rasteriser sizes a picture by width and height; the browser
    // by the viewBox: both must say the same.
    double aw = 0, ah = 0;
    // Sizes are compared as numbers, so "800.0" matches 800, while a width with a unit or a
    // percentage fails in number().
    auto wa = root.attrs.find("width"), ha = root.attrs.find("height");
    if (wa == root.attrs.end() || ha == root.attrs.end() || !number(wa->second, aw) || !number(ha->second, ah) || aw != w ||
        ah != h)
        return "<svg> needs width and height equal to the viewBox size";
    // Ids are gathered in a pass of their own, so a shape may refer to a gradient that is defined
    // after it.
    std::set<std::string> gradients;
    for (const Element& e : elements)
        if ((e.name == "linearGradient" || e.name == "radialGradient") && e.attrs.count("id"))
            gradients.insert(e.attrs.at("id"));
    for (const Element& e : elements) {
        std::string at = "line " + std::to_string(e.line) + ": ";
        if (!allowedElements().count(e.name)) return at + "element <" + e.name + "> is not drawn alike by every renderer";
        // The map yields attributes in key order, so when several break a rule, the one reported
        // does not depend on how the tag was written.
        for (auto& [key, value] : e.attrs) {
            if (key == "href" || key == "xlink:href") return at + "references (" + key + ") are not allowed";
            if (key == "gradientTransform") return at + "gradientTransform is not drawn alike by every renderer";
            // Each attribute is searched, style included. "#sky" is looked up as "sky"; an empty
            // url() or an outside address fails the '#' test.
            for (const std::string& ref : references(value)) {
                if (ref.empty() || ref[0] != '#') return at + "only references to gradients of the file (url(#id)) are allowed";
                if (!gradients.count(ref.substr(1))) return at + "url(" + ref + ") names no gradient of the file";
            }
        }
        // The window's rasteriser drops fill-opacity and stroke-opacity on a
        // gradient paint; the browser keeps them.
        auto paintOf = [&](const char* prop) {
            std::string value;
            if (auto a = e.attrs.find(prop); a != e.attrs.end()) value = a->second;
            // A declaration in style replaces the attribute's value, as CSS ranks it above
            // presentation attributes.
            if (auto st = e.attrs.find("style"); st != e.attrs.end()) {
                std::string key = std::string(prop) + ":";
                if (size_t pos = st->second.find(key); pos != std::string::npos) value = st->second.substr(pos + key.size());
            }
            return value;
        };
        // Tells only whether the property is set, as an attribute or in style. Its value does not
        // matter, so even an opacity of 1 counts.
        auto has = [&](const char* prop) {
            if (e.attrs.count(prop)) return true;
            auto st = e.attrs.find("style");
            return st != e.attrs.end() && st->second.find(std::string(prop) + ":") != std::string::npos;
        };
        // With fill="url(#a)" and fill-opacity="0.5" the picture is refused; with fill="red" the
        // same opacity passes.
        for (const char* paint : {"fill", "stroke"}) {
            std::string opacity = std::string(paint) + "-opacity";
            if (paintOf(paint).find("url(") != std::string::npos && has(opacity.c_str()))
                return at + opacity + " on a gradient " + paint + " is not drawn alike: use stop-opacity or opacity";
        }
        if (e.name == "linearGradient" || e.name == "radialGradient") {
            // A missing gradientUnits is a break too, since SVG then defaults to
            // objectBoundingBox.
            auto u = e.attrs.find("gradientUnits");
            if (u == e.attrs.end() || u->second != "userSpaceOnUse")
                return at + "a gradient needs gradientUnits=\"userSpaceOnUse\"";
            // Only coordinates that are present are tested: cx="400" passes, cx="50%" does not.
            for (const char* k : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"}) {
                auto a = e.attrs.find(k);
                if (a != e.attrs.end() && a->second.find('%') != std::string::npos)
                    return at + "gradient coordinates must be absolute, not " + a->second;
            }
        }
    }
    // Written after the last check, so a refused picture leaves the caller's facts untouched.
    facts.width = w;
    facts.height = h;
    return {};
}

}  // namespace kh
