/*
 * Builds a ContentLibrary from JSON or from one compiled file and answers lookups in it. JSON
 * passes through loadText to Parser, which checks fields while converting them and adds the
 * results to the library; validate() then checks what needs all classes at hand. Compiled bytes go
 * through readCompiledInto into a fresh library, whose classes stay in packed_ until find()
 * decodes them into classes_. Code that walks classes_ must therefore call readAllClasses() first
 * or, like headings(), look at unread entries too. Adding classes, children, rules or hints clears
 * checkedAtBuild_, which otherwise lets validate() return at once.
 */
#include "platform/content.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/compiled_content.h"
#include "platform/content_sources.h"
#include "platform/data_dirs.h"
#include "platform/error_line.h"
#include "platform/svg_rules.h"

namespace kh {
namespace {

using nlohmann::json;

// Callers lengthen WHERE as they go deeper, giving "file: class A, child B: what". Being noreturn,
// it can end a branch without a value to return.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ContentError(where + ": " + what);
}

// Six digits give an opaque colour, eight add the alpha: "#ff800040" is red 255, green 128, blue
// 0, alpha 64.
Colour parseColour(const json& j, const std::string& where) {
    if (!j.is_string()) fail(where, "colour must be a text like \"#rrggbb\"");
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) fail(where, "bad colour \"" + s + "\"");
    if (s[0] != '#') fail(where, "bad colour \"" + s + "\"");
    auto hex = [&](size_t i) {
        std::string part = s.substr(i, 2);
        char* end = nullptr;
        long v = std::strtol(part.c_str(), &end, 16);
        // strtol stops at the first character that is no hex digit, so a pair like "1g" leaves end
        // short of the closing zero.
        if (!end || *end) fail(where, "bad colour \"" + s + "\"");
        return static_cast<std::uint8_t>(v);
    };
    Colour c{hex(1), hex(3), hex(5), 255};
    if (s.size() == 9) c.a = hex(7);
    return c;
}

// Takes a list of exactly n numbers, whole or not; key serves only the error message.
std::vector<double> numbers(const json& j, size_t n, const std::string& where, const char* key) {
    if (!j.is_array() || j.size() != n) fail(where, std::string(key) + " needs " + std::to_string(n) + " numbers");
    std::vector<double> out;
    for (auto& v : j) {
        if (!v.is_number()) fail(where, std::string(key) + " needs numbers");
        out.push_back(v.get<double>());
    }
    return out;
}

Shape parseShape(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "a shape must be an object");
    Shape s;
    // Fills x, y, w, h from the four numbers under KEY. Pictures and texts use it with "box", the
    // other kinds with the key that names them.
    auto box = [&](const char* key) {
        auto v = numbers(j.at(key), 4, where, key);
        s.x = v[0], s.y = v[1], s.w = v[2], s.h = v[3];
    };
    // The first key found in this order decides the kind, so an object with both "rect" and "line"
    // is a rect.
    if (j.contains("rect")) {
        s.kind = Shape::Kind::Rect;
        box("rect");
    } else if (j.contains("ellipse")) {
        s.kind = Shape::Kind::Ellipse;
        box("ellipse");
    } else if (j.contains("line")) {
        s.kind = Shape::Kind::Line;
        box("line");  // x1, y1, x2, y2 kept as x, y, w, h
    } else if (j.contains("image")) {
        s.kind = Shape::Kind::Image;
        if (!j["image"].is_string()) fail(where, "\"image\" must be a file name under art/");
        s.image = j["image"].get<std::string>();
        if (!j.contains("box")) fail(where, "picture " + s.image + " needs \"box\"");
        box("box");
        // Only pictures are held to a positive size here; for a line the last two numbers are an
        // end point and may be less than the first two.
        if (s.w <= 0 || s.h <= 0) fail(where, "picture " + s.image + " needs a box of positive size");
        s.hit = j.value("hit", false);  // a picture is decoration; hit shapes say what takes taps
        return s;
    } else if (j.contains("text") || j.contains("bind")) {
        // "bind" alone is enough to make a text shape; its text then stays empty here.
        s.kind = Shape::Kind::Text;
        if (!j.contains("box")) fail(where, "a text shape needs \"box\"");
        box("box");
        if (j.contains("text")) {
            if (!j["text"].is_string()) fail(where, "\"text\" must be a text");
            s.text = j["text"].get<std::string>();
        }
        s.bindText = j.value("bind", false);
        s.size = j.value("size", 16.0);
        s.align = j.value("align", std::string("center"));
        if (s.align != "left" && s.align != "center" && s.align != "right") fail(where, "bad align \"" + s.align + "\"");
        // Text is white unless "color" says otherwise. This branch returns before "fill" and
        // "stroke" are looked at, so those keys do nothing for text.
        s.fill = Colour{255, 255, 255, 255};
        if (j.contains("color")) s.fill = parseColour(j["color"], where);
        s.hit = j.value("hit", false);  // text is decoration unless it says otherwise
        return s;
    } else {
        fail(where, "unknown shape (expected rect, ellipse, line, text, bind or image): " + j.dump());
    }
    if (j.contains("fill")) s.fill = parseColour(j["fill"], where);
    if (j.contains("stroke")) s.stroke = parseColour(j["stroke"], where);
    s.strokeWidth = j.value("width", 1.0);
    s.radius = j.value("radius", 0.0);
    // Rects and ellipses take taps unless told not to, lines only when told to.
    s.hit = j.value("hit", s.kind != Shape::Kind::Line);
    return s;
}

// A single number stands for a range of one frame: 3 gives 3 to 3. A pair [2, 5] includes both
// ends.
void frameRange(const json& j, int& from, int& to, const std::string& where) {
    if (j.is_number_integer()) {
        from = to = j.get<int>();
    } else if (j.is_array() && j.size() == 2 && j[0].is_number_integer() && j[1].is_number_integer()) {
        from = j[0].get<int>();
        to = j[1].get<int>();
    } else {
        fail(where, "\"frames\" must be a frame number or [from, to]");
    }
    // Frames count from 1. How many the class has is not known here, so validate() checks the
    // start of the range against that.
    if (from < 1 || to < from) fail(where, "bad frame range " + j.dump());
}

// The list mixes two forms: objects with "shapes" are layers that may have their own frames, while
// bare shapes are gathered into one shared layer.
std::vector<ArtLayer> parseArt(const json& j, const std::string& where, ContentLibrary& lib) {
    if (!j.is_array()) fail(where, "\"art\" must be a list");
    std::vector<ArtLayer> layers;
    ArtLayer everyFrame;
    for (auto& item : j) {
        if (item.is_object() && item.contains("shapes")) {
            ArtLayer layer;
            if (item.contains("frames")) frameRange(item["frames"], layer.from, layer.to, where);
            for (auto& sh : item["shapes"]) layer.shapes.push_back(parseShape(sh, where));
            layers.push_back(std::move(layer));
        } else {
            everyFrame.shapes.push_back(parseShape(item, where));
        }
    }
    // The shared layer goes first wherever its shapes stood in the JSON, and is left out when
    // there are none.
    if (!everyFrame.shapes.empty()) layers.insert(layers.begin(), std::move(everyFrame));
    // Pictures are checked once the layers are complete, because checkPicture writes the size it
    // finds into the shape itself.
    for (auto& layer : layers)
        for (auto& sh : layer.shapes)
            if (sh.kind == Shape::Kind::Image) lib.checkPicture(sh, where);
    return layers;
}

void parseVars(const json& j, std::map<std::string, std::int64_t>& vars, const std::string& where) {
    if (!j.is_object()) fail(where, "\"vars\" must be an object");
    for (auto& [k, v] : j.items()) {
        // A number written as 1.0 is a float in JSON and is refused as well.
        if (!v.is_number_integer()) fail(where, "var " + k + " must be an integer");
        vars[k] = v.get<std::int64_t>();
    }
}

// Only keys that are present set a field, so the rest of the child keeps its values when the
// override is applied. A value of the wrong type throws from the JSON library and is reported by
// loadText, with the source alone as its place.
ChildOverride parseOverride(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "an override must be an object");
    ChildOverride o;
    for (auto& [k, v] : j.items()) {
        if (k == "class") o.className = v.get<std::string>();
        else if (k == "x") o.x = v.get<double>();
        else if (k == "y") o.y = v.get<double>();
        else if (k == "scale") o.scale = v.get<double>();
        else if (k == "alpha") o.alpha = v.get<double>();
        else if (k == "visible") o.visible = v.get<bool>();
        else if (k == "text") o.text = v.get<std::string>();
        else if (k == "vars") parseVars(v, o.vars, where);
        else if (k == "children") {
            for (auto& [name, sub] : v.items()) o.children[name] = parseOverride(sub, where + ", " + name);
        } else fail(where, "unknown override field \"" + k + "\"");
    }
    return o;
}

// Reads one document into the library. Classes, rules and hints are added as they are met, so
// after an error the ones before it are already in there.
class Parser {
public:
    Parser(ContentLibrary& lib, std::string source) : lib_(lib), source_(std::move(source)) {}

    void document(const json& doc) {
        if (!doc.is_object() ||
            (!doc.contains("classes") && !doc.contains("extend") && !doc.contains("hints") && !doc.contains("rules")))
            fail(source_, "expected an object with a \"classes\", \"extend\", \"hints\" or \"rules\" part");
        // Unknown keys are refused, so that a misspelt part is not silently skipped.
        for (auto& [k, v] : doc.items())
            if (k != "classes" && k != "extend" && k != "hints" && k != "rules" && k != "note")
                fail(source_, "unknown field \"" + k + "\"");
        if (doc.contains("hints")) hints(doc["hints"]);
        if (doc.contains("rules")) {
            if (!doc["rules"].is_object()) fail(source_, "\"rules\" must be an object of named sections");
            for (auto& [section, value] : doc["rules"].items()) lib_.addRules(section, value, source_);
        }
        if (doc.contains("classes")) {
            if (!doc["classes"].is_array()) fail(source_, "\"classes\" must be a list");
            for (auto& c : doc["classes"]) clipClass(c, "");
        }
        // More children for a class of an earlier file (files load in name
        // order), so each part of the game keeps its own file.
        if (doc.contains("extend")) {
            if (!doc["extend"].is_array()) fail(source_, "\"extend\" must be a list");
            for (auto& e : doc["extend"]) {
                if (!e.is_object() || !e.contains("class") || !e.contains("children"))
                    fail(source_, "an extension needs \"class\" and \"children\"");
                std::string name = e["class"].get<std::string>();
                std::string where = source_ + ": extension of " + name;
                if (!lib_.find(name)) fail(where, "class not defined in an earlier file");
                // Collected apart and added in one go, so an error in a later child leaves the
                // list of the class as it was.
                std::vector<ChildDef> added;
                for (auto& ch : e["children"]) addChildren(added, ch, name, where);
                lib_.extend(name, std::move(added));
            }
        }
    }

private:
    // Serves two callers: document() passes no name and gets a top-level class, child() passes a
    // generated name for a class written inside a child. Returns the name the class was added
    // under.
    std::string clipClass(const json& j, const std::string& generatedName) {
        if (!j.is_object()) fail(source_, "a class must be an object");
        ClipClass c;
        c.source = source_;
        if (!generatedName.empty()) {
            c.name = generatedName;
        } else {
            if (!j.contains("name") || !j["name"].is_string()) fail(source_, "a class needs a \"name\"");
            c.name = j["name"].get<std::string>();
        }
        std::string where = source_ + ": class " + c.name;
        static const std::set<std::string> known{"name", "note", "frames", "frame_count", "labels", "art",
                                                 "children", "autoplay", "behaviour", "rules"};
        for (auto& [k, v] : j.items()) {
            // For a class inside a child the object is the child's own, and child() has already
            // checked its keys.
            if (generatedName.empty() ? !known.count(k) : false) fail(where, "unknown field \"" + k + "\"");
        }
        if (generatedName.empty()) {
            c.frames = j.value("frames", 1);
        } else {
            // In an inline class "frames" is already taken by the range of frames in which the
            // child exists, hence the other key for the length.
            c.frames = j.value("frame_count", 1);
        }
        if (c.frames < 1) fail(where, "a class needs at least one frame");
        c.note = j.value("note", std::string());
        c.autoplay = j.value("autoplay", false);
        if (j.contains("behaviour")) {
            if (!j["behaviour"].is_string() || j["behaviour"].get<std::string>().empty())
                fail(where, "\"behaviour\" must name a kind of thing, like \"dial lock\"");
            c.behaviour = j["behaviour"].get<std::string>();
        }
        if (j.contains("rules")) {
            // Rules are kept as raw JSON without a look inside, so here they are only checked for
            // having a behaviour to belong to.
            if (c.behaviour.empty()) fail(where, "\"rules\" without a \"behaviour\" to read them");
            c.rules = std::make_shared<const json>(j["rules"]);
        }
        if (j.contains("labels")) {
            for (auto& [label, frame] : j["labels"].items()) {
                if (!frame.is_number_integer()) fail(where, "label " + label + " needs a frame number");
                c.labels[label] = frame.get<int>();
            }
        }
        if (j.contains("art")) c.art = parseArt(j["art"], where, lib_);
        if (j.contains("children")) {
            if (!j["children"].is_array()) fail(where, "\"children\" must be a list");
            // Inline classes of the children are parsed and added to the library before this one,
            // which is added last.
            for (auto& ch : j["children"]) addChildren(c.children, ch, c.name, where);
        }
        // Needed because add() replaces a class of the same name without complaint.
        if (lib_.find(c.name)) fail(where, "class defined twice");
        // Copied before the class is moved away, for the return value.
        std::string name = c.name;
        lib_.add(std::move(c));
        return name;
    }

    // One child, or a row (or grid) of copies of one class: "count": N with
    // "step": [dx, dy] (and "columns": C) places <name>1 .. <name>N, the
    // first at x, y, each next one step on (a grid: step[0] along a row of C,
    // step[1] from row to row).
    void addChildren(std::vector<ChildDef>& out, const json& j, const std::string& parent,
                     const std::string& parentWhere) {
        // Something that is not an object also goes to child(), which reports it.
        if (!j.is_object() || !j.contains("count")) {
            out.push_back(child(j, parent, parentWhere));
            return;
        }
        // Parsed once as a pattern; the copies differ from it only in name and position.
        ChildDef first = child(j, parent, parentWhere);
        const std::string where = parentWhere + ", child " + first.name;
        if (!j["count"].is_number_integer() || j["count"].get<int>() < 1)
            fail(where, "\"count\" must be a whole number of copies, 1 or more");
        // Without this, an inline class would be generated under the name of the pattern, which is
        // not the name of any copy.
        if (!j.contains("class")) fail(where, "copies given by \"count\" share one class: name it with \"class\"");
        if (!j.contains("step")) fail(where, "copies given by \"count\" need \"step\": [dx, dy] from one to the next");
        const auto step = numbers(j["step"], 2, where, "step");
        const int count = j["count"].get<int>();
        const bool grid = j.contains("columns");
        if (grid && (!j["columns"].is_number_integer() || j["columns"].get<int>() < 1))
            fail(where, "\"columns\" must be a whole number, 1 or more");
        // For a row the column count equals the number of copies, so i % columns is just i.
        const int columns = grid ? j["columns"].get<int>() : count;
        for (int i = 0; i < count; ++i) {
            ChildDef d = first;
            d.name = first.name + std::to_string(i + 1);
            // A row: each copy one step on from the one before. A grid: one
            // step along the row per column, one step down per row.
            const int along = i % columns, down = grid ? i / columns : i;
            // With step [10, 20] and columns 3 the fifth copy (i = 4) has along 1 and down 1, so
            // it lies at +10, +20. As a row, along and down are both 4 and it lies at +40, +80.
            d.x = first.x + along * step[0];
            d.y = first.y + down * step[1];
            out.push_back(std::move(d));
        }
    }

    // Parses one child, and the class written inside it if it does not name one. The list of known
    // keys therefore holds those of an inline class too.
    ChildDef child(const json& j, const std::string& parent, const std::string& parentWhere) {
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
            fail(parentWhere, "a child needs a \"name\"");
        ChildDef d;
        d.name = j["name"].get<std::string>();
        std::string where = parentWhere + ", child " + d.name;
        static const std::set<std::string> known{"name", "class", "x", "y", "scale", "alpha", "visible", "frames",
                                                 "text", "vars", "overrides", "art", "children", "frame_count",
                                                 "labels", "autoplay", "note", "behaviour", "rules",
                                                 "count", "step", "columns"};
        if (!j.contains("count") && (j.contains("step") || j.contains("columns")))
            fail(where, "\"step\" and \"columns\" place copies: they need \"count\"");
        for (auto& [k, v] : j.items())
            if (!known.count(k)) fail(where, "unknown field \"" + k + "\"");
        // Caught here, not only in loadText, so that the message names the child with the wrong
        // value.
        try {
            d.x = j.value("x", 0.0);
            d.y = j.value("y", 0.0);
            d.scale = j.value("scale", 1.0);
            d.alpha = j.value("alpha", 1.0);
            d.visible = j.value("visible", true);
            d.text = j.value("text", std::string());
        } catch (const nlohmann::json::exception& e) {
            fail(where, e.what());
        }
        if (j.contains("frames")) frameRange(j["frames"], d.from, d.to, where);
        if (j.contains("vars")) parseVars(j["vars"], d.vars, where);
        if (j.contains("overrides")) {
            for (auto& [name, o] : j["overrides"].items()) d.overrides[name] = parseOverride(o, where + ", " + name);
        }
        // Any of these keys describes a class of the child's own, which cannot go together with
        // naming an existing one.
        bool inlineClass = j.contains("art") || j.contains("children") || j.contains("frame_count") ||
                           j.contains("behaviour");
        if (j.contains("class")) {
            if (inlineClass) fail(where, "a child has either \"class\" or inline art, not both");
            d.className = j["class"].get<std::string>();
        } else {
            // The name shows the path, like "room/door" and, one level deeper, "room/door/knob".
            std::string gen = parent + "/" + d.name;
            // A second door in the same room becomes "room/door#2", the next "room/door#3".
            for (int n = 2; lib_.find(gen); ++n) gen = parent + "/" + d.name + "#" + std::to_string(n);
            d.className = clipClass(j, gen);
        }
        return d;
    }

    // The hint page's help: one object per puzzle, every field a text that
    // says something.
    void hints(const json& list) {
        if (!list.is_array()) fail(source_, "\"hints\" must be a list");
        // Must stay in the same order as fields[] below, since the two are matched by index.
        static const char* const texts[] = {"room", "title", "nudge", "hint", "answer"};
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& j = list[i];
            std::string where = source_ + ": hint " + std::to_string(i + 1);
            if (!j.is_object()) fail(where, "a hint must be an object");
            for (auto& [k, v] : j.items()) {
                bool known = k == "puzzle";
                for (const char* t : texts) known = known || k == t;
                if (!known) fail(where, "unknown field \"" + k + "\"");
            }
            if (!j.contains("puzzle") || !j["puzzle"].is_number_integer()) fail(where, "needs \"puzzle\", a puzzle number");
            PuzzleHint h;
            h.puzzle = j["puzzle"].get<int>();
            if (h.puzzle < 1 || h.puzzle > kPuzzleHintMax)
                fail(where, "puzzle " + std::to_string(h.puzzle) + " is not one of 1 to " + std::to_string(kPuzzleHintMax));
            where += " (puzzle " + std::to_string(h.puzzle) + ")";
            std::string* fields[] = {&h.room, &h.title, &h.nudge, &h.hint, &h.answer};
            for (std::size_t t = 0; t < 5; ++t) {
                const char* key = texts[t];
                if (!j.contains(key) || !j[key].is_string()) fail(where, std::string("needs \"") + key + "\", a text");
                *fields[t] = j[key].get<std::string>();
                // A text of only spaces, tabs and line breaks counts as empty.
                if (fields[t]->find_first_not_of(" \t\n") == std::string::npos) fail(where, std::string("\"") + key + "\" is empty");
            }
            lib_.addHint(std::move(h), where);
        }
    }

    ContentLibrary& lib_;
    std::string source_;
};

}  // namespace

void ContentLibrary::addHint(PuzzleHint h, const std::string& where) {
    // The build vouched only for what it compiled; after an addition validate() has to do its work
    // again.
    checkedAtBuild_ = false;
    // hints_ holds the hints of all documents loaded so far, so a puzzle with help in two files is
    // caught too.
    for (const PuzzleHint& other : hints_)
        if (other.puzzle == h.puzzle) fail(where, "puzzle " + std::to_string(h.puzzle) + " has a hint already");
    hints_.push_back(std::move(h));
}

// Fields that are not set leave the child alone, and vars are merged key by key. Children of the
// override become overrides of this child, ready for the level below; one already there under the
// same name is replaced whole, not merged.
void ChildDef::apply(const ChildOverride& o) {
    if (o.className) className = *o.className;
    if (o.x) x = *o.x;
    if (o.y) y = *o.y;
    if (o.scale) scale = *o.scale;
    if (o.alpha) alpha = *o.alpha;
    if (o.visible) visible = *o.visible;
    if (o.text) text = *o.text;
    for (auto& [k, v] : o.vars) vars[k] = v;
    for (auto& [k, v] : o.children) overrides[k] = v;
}

int ClipClass::frameOfLabel(const std::string& label) const {
    auto it = labels.find(label);
    // 0 means no such label, which cannot be confused with a frame as those count from 1.
    return it == labels.end() ? 0 : it->second;
}

// When several labels share a frame, the first one in the order of the map is returned; an empty
// text means none.
std::string ClipClass::labelOfFrame(int frame) const {
    for (auto& [label, f] : labels)
        if (f == frame) return label;
    return {};
}

const nlohmann::json* ContentLibrary::rules(const std::string& section) const {
    auto it = rules_.find(section);
    // The value stays owned by the library; null means there is no such section.
    return it == rules_.end() ? nullptr : it->second.get();
}

void ContentLibrary::addRules(const std::string& section, const nlohmann::json& value, const std::string& where) {
    checkedAtBuild_ = false;
    if (rules_.count(section)) fail(where, "rules \"" + section + "\" given twice");
    // The value is copied, because the document it comes from is gone when loadText returns.
    rules_[section] = std::make_shared<const json>(value);
    rulesSources_[section] = where;
}

std::string ContentLibrary::rulesSource(const std::string& section) const {
    auto it = rulesSources_.find(section);
    return it == rulesSources_.end() ? std::string() : it->second;
}

// The class must exist, or at() throws std::out_of_range; Parser::document asks find() beforehand.
void ContentLibrary::extend(const std::string& name, std::vector<ChildDef> children) {
    checkedAtBuild_ = false;
    find(name);  // a compiled class is read before it is changed
    auto& list = classes_.at(name).children;
    list.insert(list.end(), std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
}

void ContentLibrary::add(ClipClass c) {
    checkedAtBuild_ = false;
    // Marking the packed entry keeps headings() from listing the class twice and readAllClasses()
    // from decoding the replaced one.
    if (PackedClass* p = packedEntry(c.name)) p->read = true;  // replaced unread
    std::string name = c.name;
    classes_[name] = std::move(c);
}

// A binary search, which relies on packed_ being in name order; CompiledContent::read refuses a
// file where it is not.
ContentLibrary::PackedClass* ContentLibrary::packedEntry(std::string_view name) const {
    auto it = std::lower_bound(packed_.begin(), packed_.end(), name,
                               [](const PackedClass& p, std::string_view n) { return p.name < n; });
    return it != packed_.end() && it->name == name ? &*it : nullptr;
}

// Joins the parts from the index (name, source, behaviour) with the decoded body and moves the
// class into classes_.
const ClipClass& ContentLibrary::readPacked(PackedClass& p) const {
    ClipClass c;
    c.name = std::string(p.name);
    c.source = packedSources_[p.source];
    c.behaviour = std::string(p.behaviour);
    // The file's checksum held at load: a class that does not read is a
    // fault of the build that made it, and the game cannot go on without it.
    if (std::string problem = CompiledContent::readClass(p.body, c); !problem.empty())
        throw ContentError(packedFile_ + ": class " + c.name + ": " + problem);
    // Set only after a successful read, so a class that failed throws again on the next request
    // instead of seeming to be absent.
    p.read = true;
    ++classesRead_;
    std::string name = c.name;
    // References into a std::map survive later insertions, so what is returned stays good while
    // other classes are read.
    return classes_.emplace(std::move(name), std::move(c)).first->second;
}

// Though const, it may add to classes_ and mark an entry in packed_, so two threads must not call
// it on one library at the same time.
const ClipClass* ContentLibrary::find(const std::string& name) const {
    // classes_ comes first: it holds what was decoded, added or extended, and that takes
    // precedence over the packed form.
    if (auto it = classes_.find(name); it != classes_.end()) return &it->second;
    PackedClass* p = packed_.empty() ? nullptr : packedEntry(name);
    return p && !p->read ? &readPacked(*p) : nullptr;
}

void ContentLibrary::readAllClasses() const {
    for (PackedClass& p : packed_)
        if (!p.read) readPacked(p);
}

const std::map<std::string, ClipClass>& ContentLibrary::classes() const {
    // Decodes everything that is left, which is costly for a large file; headings() answers
    // questions about behaviour without it.
    readAllClasses();
    return classes_;
}

std::vector<ClassHeading> ContentLibrary::headings(std::optional<std::string_view> kind) const {
    // Without a kind, a class counts if it has some behaviour; with one, the behaviour must be
    // equal to it.
    auto wanted = [kind](std::string_view behaviour) { return kind ? behaviour == *kind : !behaviour.empty(); };
    std::vector<ClassHeading> out;
    for (auto& [name, c] : classes_)
        if (wanted(c.behaviour)) out.push_back({name, c.behaviour, &c.source});
    // Marks where the decoded classes end and the unread ones begin, the two sorted runs that are
    // merged below.
    const std::size_t read = out.size();
    // Entries already read are skipped, as they were found in classes_ above. The index alone is
    // enough for the others, so nothing is decoded here.
    for (const PackedClass& p : packed_)
        if (!p.read && wanted(p.behaviour)) out.push_back({p.name, p.behaviour, &packedSources_[p.source]});
    // Both parts are in name order already.
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(read), out.end(),
                       [](const ClassHeading& a, const ClassHeading& b) { return a.name < b.name; });
    return out;
}

std::vector<ClassHeading> ContentLibrary::withBehaviour() const { return headings(std::nullopt); }

std::vector<ClassHeading> ContentLibrary::ofBehaviour(std::string_view kind) const {
    // An empty kind would match exactly the classes that have no behaviour, so it is answered with
    // an empty list.
    return kind.empty() ? std::vector<ClassHeading>{} : headings(kind);
}

// For callers that cannot go on without the class; find() is for those that can.
const ClipClass& ContentLibrary::get(const std::string& name) const {
    if (auto* c = find(name)) return *c;
    throw ContentError("content: no clip class \"" + name + "\"");
}

void ContentLibrary::loadText(const std::string& text, const std::string& source) {
    json doc;
    // Two separate steps for two messages: a text that is not JSON, and JSON with a value of the
    // wrong type. Errors raised by fail() already say where they happened and pass through.
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        fail(source, std::string("not valid JSON (") + e.what() + ")");
    }
    try {
        Parser(*this, source).document(doc);
    } catch (const json::exception& e) {
        fail(source, std::string("bad value (") + e.what() + ")");
    }
}

namespace {

// A picture's name: a relative path of plain parts ending in .svg, so content
// can never point outside the art directory.
bool plainPictureName(const std::string& name) {
    // Five characters at least, so that something stands before ".svg".
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".svg") != 0) return false;
    if (name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Refuses "a//b.svg" for its empty part and "rooms/../b.svg" for its "..", the parts that
        // could lead elsewhere.
        if (part.empty() || part == "." || part == "..") return false;
        for (char ch : part)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.')) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

// Fills in the size of a picture shape. Each picture is opened and checked once; further shapes
// with the same name take the size from checkedPictures_.
void ContentLibrary::checkPicture(Shape& shape, const std::string& where) {
    const std::string& name = shape.image;
    // Looked up before all other checks, so a library loaded from a compiled file can place its
    // known pictures without opening them.
    if (auto it = checkedPictures_.find(name); it != checkedPictures_.end()) {
        shape.imageWidth = it->second.first;
        shape.imageHeight = it->second.second;
        placedPictures_.insert(name);
        return;
    }
    if (!plainPictureName(name)) fail(where, "picture \"" + name + "\": not a plain .svg name under art/");
    // An index-only library accepts no names beyond those already in checkedPictures_, so it never
    // gets as far as opening a file.
    if (indexOnly_) fail(where, "picture " + name + ": not among the pictures this build ships");
    if (artDir_.empty()) fail(where, "picture " + name + ": no art directory to read it from");
    std::string path = artDir_ + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(where, "picture " + path + ": missing or unreadable");
    std::stringstream ss;
    ss << in.rdbuf();
    SvgFacts facts;
    // Returns what is wrong with the drawing, or an empty text, and hands back its width and
    // height in facts.
    std::string broken = svgRuleBreak(ss.str(), facts);
    if (!broken.empty()) fail(where, "picture " + path + ": " + broken);
    // Reached only by pictures that passed, so a failing one is never remembered as checked.
    checkedPictures_[name] = {facts.width, facts.height};
    placedPictures_.insert(name);
    shape.imageWidth = facts.width;
    shape.imageHeight = facts.height;
}

std::vector<std::string> ContentLibrary::pictures() const {
    // Taken from placedPictures_, not checkedPictures_: knowing the size of a picture does not by
    // itself put it on this list.
    return {placedPictures_.begin(), placedPictures_.end()};
}

void ContentLibrary::loadJsonDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ContentError(dir + ": content directory not found");
    // Set before the first file is read, because parsing a picture shape already needs the folder.
    setArtDirectory(dir + "/art");
    std::vector<std::string> files = contentJsonFiles(dir);
    if (files.empty()) throw ContentError(dir + ": no content files (*.json)");
    // The order matters: an extension finds only classes that were loaded before it.
    for (auto& name : files) {
        // This path becomes the source kept with classes and rules. The compiled file is written
        // by matching the same spelling, so both places must join it alike.
        const std::string f = (fs::path(dir) / name).string();
        std::ifstream in(f);
        if (!in) throw ContentError(f + ": cannot read");
        std::stringstream ss;
        ss << in.rdbuf();
        loadText(ss.str(), f);
    }
}

namespace {

// The whole file; false when it is not there at all.
bool readWhole(const std::string& file, std::string& bytes, bool& readable) {
    // Three outcomes: read (true, readable), there but not to be read (true, not readable), and
    // absent (false). loadDirectory passes over an absent file quietly but reports an unreadable
    // one.
    readable = readFileBytes(file, bytes);
    if (readable) return true;
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

}  // namespace

// The file inside the folder comes first. The one made by the build is added only when DIR is the
// very folder it was built from.
std::vector<std::string> compiledContentCandidates(const std::string& dir) {
    std::vector<std::string> out{(std::filesystem::path(dir) / kCompiledContentName).string()};
#if defined(KEYHOLE_COMPILED_CONTENT) && defined(KEYHOLE_CONTENT_DIR)
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a relative path matches as well. On
    // an error it gives false and the build's file is left out.
    if (std::filesystem::equivalent(dir, KEYHOLE_CONTENT_DIR, ec)) out.push_back(KEYHOLE_COMPILED_CONTENT);
#endif
    return out;
}

// The compiled bytes into this (empty) library, with the sources they were
// made from compared to DIR's files when asked; what is wrong, or "".
static std::string readCompiledInto(ContentLibrary& lib, CompiledBytes bytes, const std::string& dir,
                                    bool compareSources) {
    // Everything is read into a separate library and moved over only at the end, so on a problem
    // the caller's library is unchanged and can still load JSON.
    ContentLibrary fresh;
    SourceFingerprint made;
    std::string problem = CompiledContent::read(std::move(bytes), dir, fresh, made);
    if (problem.empty() && compareSources) {
        // Returns how the files in DIR differ from the recorded fingerprint, or an empty text when
        // they agree.
        std::string differs = sourcesDiffer(dir, made);
        if (!differs.empty()) problem = "stale, made from other content (" + differs + ")";
    }
    if (problem.empty()) {
        fresh.setArtDirectory(dir + "/art");
        lib = std::move(fresh);
    }
    return problem;
}

void ContentLibrary::loadDirectory(const std::string& dir, std::ostream* notices) {
    // A compiled file stands for a whole folder: only for a library still empty.
    std::string notice;
    if (holdsNothing() && !indexOnly_) {
        for (const std::string& file : compiledContentCandidates(dir)) {
            std::string bytes;
            bool readable = false;
            // A missing file is normal and gets no notice; the next candidate is tried.
            if (!readWhole(file, bytes, readable)) continue;
            std::string problem = readable ? readCompiledInto(*this, std::move(bytes), dir, true) : "cannot be read";
            if (problem.empty()) {
                // Replaces the name guessed from DIR while reading, since the file may lie
                // elsewhere; errors in classes decoded later quote it.
                packedFile_ = file;
                fromCompiled_ = checkedAtBuild_ = true;
                return;
            }
            notice = "keyhole: " + file + ": " + problem + "; loading the JSON content instead";
            // The first file that exists settles the matter: if it is stale or damaged, the JSON
            // is loaded without a look at further candidates.
            break;
        }
    }
    // When the JSON fails too, its error is the one line that matters.
    loadJsonDirectory(dir);
    if (!notice.empty()) errorLine(notice, notices);
}

// Unlike loadDirectory there is no way back to JSON: a file that is missing or does not read is an
// error.
void ContentLibrary::loadCompiledFile(const std::string& file, const std::string& dir) {
    std::string bytes;
    bool readable = false;
    if (!readWhole(file, bytes, readable)) throw ContentError(file + ": compiled content missing");
    if (!readable) throw ContentError(file + ": cannot read");
    loadCompiledBytes(std::move(bytes), file, dir);
}

void ContentLibrary::loadCompiledBytes(CompiledBytes bytes, const std::string& file, const std::string& dir) {
    // Has to be asked here, because readCompiledInto reads into a fresh library, where the same
    // test in CompiledContent::read looks at that one instead.
    if (!holdsNothing()) throw ContentError(file + ": compiled content loads only into an empty library");
    // Sources are not compared, so no JSON files need to lie in DIR.
    std::string problem = readCompiledInto(*this, std::move(bytes), dir, false);
    if (!problem.empty()) throw ContentError(file + ": " + problem);
    packedFile_ = file;
    fromCompiled_ = checkedAtBuild_ = true;
}

void ContentLibrary::validate() const {
    if (checkedAtBuild_) return;  // the build validated it before compiling it
    // Done up front so that the loops below see every class, and find() inside them has nothing
    // left to decode.
    readAllClasses();
    for (auto& [name, c] : classes_) {
        std::string where = c.source + ": class " + name;
        for (auto& [label, f] : c.labels)
            if (f < 1 || f > c.frames) fail(where, "label " + label + " on frame " + std::to_string(f) + " of " + std::to_string(c.frames));
        // Only the start is checked: a layer may run past the last frame, but one that starts
        // there would never show.
        for (auto& layer : c.art)
            if (layer.from > c.frames) fail(where, "art for frame " + std::to_string(layer.from) + " of " + std::to_string(c.frames));
        std::set<std::string> seen;
        for (auto& ch : c.children) {
            std::string cw = where + ", child " + ch.name;
            // Checked for every class before the search for cycles, which looks children up with
            // at() and counts on them being there.
            if (!find(ch.className)) fail(cw, "unknown class \"" + ch.className + "\"");
            if (ch.from > c.frames) fail(cw, "exists from frame " + std::to_string(ch.from) + " but the class has " + std::to_string(c.frames));
            // Overrides must name children the child's class places.
            std::function<void(const std::string&, const std::map<std::string, ChildOverride>&, const std::string&)> check =
                [&](const std::string& cls, const std::map<std::string, ChildOverride>& ovs, const std::string& w) {
                    // A class that does not exist is reported by the callers, so there is nothing
                    // to add here.
                    const ClipClass* cc = find(cls);
                    if (!cc) return;
                    for (auto& [oname, o] : ovs) {
                        const std::string& named = oname;  // a lambda may not capture a binding under clang 14
                        auto it = std::find_if(cc->children.begin(), cc->children.end(),
                                               [&](const ChildDef& d) { return d.name == named; });
                        if (it == cc->children.end()) fail(w, "override of \"" + oname + "\", which class " + cls + " does not place");
                        // An override may swap the class of the child; the overrides nested in it
                        // then have to fit the new class, not the one first placed.
                        std::string sub = o.className ? *o.className : it->className;
                        if (!find(sub)) fail(w + ", " + oname, "unknown class \"" + sub + "\"");
                        check(sub, o.children, w + ", " + oname);
                    }
                };
            check(ch.className, ch.overrides, cw);
        }
        (void)seen;
    }
    // A class must not contain itself, directly or through its children.
    std::map<std::string, int> state;  // 1 = on the path, 2 = done
    // Walks depth first. If A places B and B places A, A and B are both marked 1 when B's child A
    // is met, and the error reads "class B contains itself through A".
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
        state[n] = 1;
        for (auto& ch : classes_.at(n).children) {
            // A class met for the first time gets 0 from the map. One marked 2 was walked to its
            // end before and is skipped, so classes used in many places are walked once.
            auto s = state[ch.className];
            if (s == 1) fail(classes_.at(n).source + ": class " + n, "contains itself through " + ch.className);
            if (s == 0) visit(ch.className);
        }
        // Set only after all children are done; set earlier, it would hide a cycle that leads back
        // here.
        state[n] = 2;
    };
    for (auto& [name, c] : classes_)
        if (!state[name]) visit(name);
}

std::string defaultContentDir() {
    // The environment variable wins over an installed data folder, which wins over the folder
    // known from the build; "content" in the working directory is the last resort.
    if (const char* env = std::getenv("KEYHOLE_CONTENT")) return env;
    if (const std::string& installed = installedDataFolder(); !installed.empty()) return installed + "/content";
#ifdef KEYHOLE_CONTENT_DIR
    return KEYHOLE_CONTENT_DIR;
#else
    return "content";
#endif
}

}  // namespace kh
