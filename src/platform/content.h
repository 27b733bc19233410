#pragma once
// Clip classes as data: frame count, labels, placeholder art per frame, and
// the child instances placed on the timeline with the frames they exist on.
// Loaded from the JSON files of content/ and checked on load.
#include <climits>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kh {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Shape {
    enum class Kind { Rect, Ellipse, Text, Line, Image };
    Kind kind = Kind::Rect;
    double x = 0, y = 0, w = 0, h = 0;
    std::optional<Colour> fill;
    std::optional<Colour> stroke;
    double strokeWidth = 1;
    double radius = 0;      // rounded corners of a Rect
    std::string text;       // Text: fixed text, unless bindText
    bool bindText = false;  // Text: show the clip's text property
    double size = 16;       // Text: font size
    std::string align = "center";  // Text: left, center, right
    bool hit = true;        // counts for hit-testing
    std::string image;      // Image: SVG file under content/art/, stretched over the box
    double imageWidth = 0, imageHeight = 0;  // Image: the picture's own size (its viewBox)
};

struct ArtLayer {
    int from = 1, to = INT_MAX;  // frames on which these shapes are drawn
    std::vector<Shape> shapes;
};

// Changes an instance makes to one of the children its class places, by
// child name (for instance the room view class of a holder's "dor").
struct ChildOverride {
    std::optional<std::string> className;
    std::optional<double> x, y, scale, alpha;
    std::optional<bool> visible;
    std::optional<std::string> text;
    std::map<std::string, std::int64_t> vars;
    std::map<std::string, ChildOverride> children;
};

// A child placed by a class. In a content file a row or grid of copies of
// one class is one entry: {"name": "d", "class": "DialNumber", "count": 4,
// "x": 278, "y": 190, "step": [90, 0]} places d1 .. d4, d1 at 278,190 and each
// next one 90 to the right; with "columns": 6 the copies fill rows of six,
// step[0] apart along a row and step[1] from one row to the next. Every other
// field (frames, text, vars...) is the same for all copies.
struct ChildDef {
    std::string name;
    std::string className;  // resolved class (inline classes get a generated name)
    double x = 0, y = 0, scale = 1, alpha = 1;
    bool visible = true;
    int from = 1, to = INT_MAX;  // frames of the parent on which this child exists
    std::string text;
    std::map<std::string, std::int64_t> vars;
    std::map<std::string, ChildOverride> overrides;

    bool existsOn(int frame) const { return frame >= from && frame <= to; }
    void apply(const ChildOverride& o);
};

struct ClipClass {
    std::string name;
    std::string source;  // file it came from, for error messages
    int frames = 1;
    std::map<std::string, int> labels;
    std::vector<ArtLayer> art;
    std::vector<ChildDef> children;
    bool autoplay = false;  // plays from frame 1 when built
    std::string note;       // what the clip is, for people reading the content
    // The kind of thing the clip is ("dial lock", "room view"...): the game
    // gives it the behaviour of that kind. Empty: the clip only shows itself.
    std::string behaviour;
    // The facts of this member of its kind (its answer, its hotspots...), read
    // and checked by the behaviour when the game is built. Null when absent.
    std::shared_ptr<const nlohmann::json> rules;

    int frameOfLabel(const std::string& label) const;  // 0 if none
    std::string labelOfFrame(int frame) const;         // "" if none
};

// Help for one puzzle on the hint page, in the order a player meets them:
// where it is, what it is called, and three steps of help, each saying more.
struct PuzzleHint {
    int puzzle = 0;  // its number, 1..kPuzzleHintMax
    std::string room, title, nudge, hint, answer;
};
inline constexpr int kPuzzleHintMax = 17;

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a compiled content file (compiled_content.h), which a library
// reads its classes from when each is first asked for: kept by the library
// (a file read into memory), or left where they are for good (the browser's,
// built into its module).
struct CompiledBytes {
    CompiledBytes(std::string bytes)  // NOLINT: a file's bytes, handed over
        : kept(std::make_shared<const std::string>(std::move(bytes))), view(*kept) {}
    static CompiledBytes inPlace(std::string_view bytes) { return CompiledBytes(bytes); }

    std::shared_ptr<const std::string> kept;  // null when in place
    std::string_view view;

private:
    explicit CompiledBytes(std::string_view bytes) : view(bytes) {}
};

// What is known of a class without reading it whole (a compiled file's index
// gives it): enough for the code that looks for the classes of a kind.
struct ClassHeading {
    std::string_view name;
    std::string_view behaviour;
    const std::string* source;  // file it came from
};

class ContentLibrary {
public:
    // Loads the content of the directory: its compiled form (compiled_content.h)
    // when there is one made from exactly the files there now (DIR/content.khc,
    // or the build's own for the build's content folder), else the JSON. A
    // compiled file that is damaged or stale is one line on notices (stderr
    // when null) and the JSON is loaded instead.
    void loadDirectory(const std::string& dir, std::ostream* notices = nullptr);
    // Loads every *.json file of the directory (sorted by name) with every
    // check, pictures included. Throws ContentError with "file: what" on the
    // first problem.
    void loadJsonDirectory(const std::string& dir);
    // Loads a compiled file as it is, with nothing to compare it to (the
    // browser's, which ships no JSON); DIR is the folder it stands for.
    // Throws ContentError naming the file and what is wrong with it.
    // Only the file's index is read then: each class is read from its
    // bytes the first time it is asked for (find, get), and kept.
    void loadCompiledFile(const std::string& file, const std::string& dir);
    // The same for the bytes of such a file held in memory (the browser's,
    // built into its module); FILE names them in errors.
    void loadCompiledBytes(CompiledBytes bytes, const std::string& file, const std::string& dir);
    // True when the content came from a compiled file (checked when it was made).
    bool fromCompiled() const { return fromCompiled_; }
    // True while the library holds a compiled file's content and nothing
    // added since: every check the JSON gets, the game's binding of its
    // classes included, passed when the file was made.
    bool checkedAtBuild() const { return checkedAtBuild_; }
    // Loads one document (an object with "classes": [...], "extend": [...]
    // and/or "hints": [...]) given as text.
    void loadText(const std::string& json, const std::string& source);
    // Checks that every referenced class exists, labels and frame ranges are
    // in bounds, and classes do not contain themselves. Throws ContentError.
    // Content from a compiled file was validated when it was made.
    void validate() const;

    // Where pictures are read from; loadDirectory sets it to DIR/art. Without
    // one, a class that places a picture is a load error.
    void setArtDirectory(std::string dir) { artDir_ = std::move(dir); }
    const std::string& artDirectory() const { return artDir_; }
    // Reads and checks a picture once (every file placed is checked against
    // the SVG rules); throws ContentError naming the file and where.
    void checkPicture(Shape& shape, const std::string& where);
    // For a build that ships its pictures beside the content rather than in
    // it (the browser's): the pictures there are, with their sizes, checked
    // when that build was made; a picture the content places must be one of them.
    void usePictureIndex(std::map<std::string, std::pair<double, double>> pictures) {
        checkedPictures_ = std::move(pictures);
        indexOnly_ = true;
    }
    // Every picture file the content places, relative to the art directory.
    std::vector<std::string> pictures() const;

    // The hint page's help, puzzle by puzzle, from the "hints" sections.
    const std::vector<PuzzleHint>& hints() const { return hints_; }
    void addHint(PuzzleHint h, const std::string& where);  // throws on a puzzle given twice

    // A section of the level's rules that belongs to no one class (the walls
    // and their arrows...), from the top-level "rules" objects; nullptr when
    // no file gives it.
    const nlohmann::json* rules(const std::string& section) const;
    // The file that gave the section ("" if none), for error messages.
    std::string rulesSource(const std::string& section) const;
    void addRules(const std::string& section, const nlohmann::json& value, const std::string& where);

    // A class of a compiled file is read at its first find (a damaged one is
    // a ContentError naming the file and the class); not safe from two
    // threads at once.
    const ClipClass* find(const std::string& name) const;
    const ClipClass& get(const std::string& name) const;  // throws ContentError
    // Every class, by name: for a compiled file, all of them read first.
    const std::map<std::string, ClipClass>& classes() const;
    // The classes that name a behaviour (all of them, or those of one kind),
    // in name order, without reading any: what the game needs at its start.
    std::vector<ClassHeading> withBehaviour() const;
    std::vector<ClassHeading> ofBehaviour(std::string_view kind) const;
    // Reads every class of a compiled file not read yet (when the game has
    // time for it, ahead of need).
    void readAllClasses() const;
    // How many classes of a compiled file have been read so far.
    std::size_t classesRead() const { return classesRead_; }
    void add(ClipClass c);
    void extend(const std::string& name, std::vector<ChildDef> children);

private:
    friend struct CompiledContent;
    // A class of a compiled file, by its entry in the file's index.
    struct PackedClass {
        std::string_view name, behaviour, body;  // in packedBytes_ (or the bytes left in place)
        std::uint32_t source = 0;                // in packedSources_
        bool read = false;                       // in classes_ now (or replaced by add)
    };
    // The headings of the classes naming KIND (any behaviour when none), in name order.
    std::vector<ClassHeading> headings(std::optional<std::string_view> kind) const;
    bool holdsNothing() const { return classes_.empty() && packed_.empty() && hints_.empty() && rules_.empty(); }
    PackedClass* packedEntry(std::string_view name) const;
    const ClipClass& readPacked(PackedClass& p) const;

    mutable std::map<std::string, ClipClass> classes_;
    mutable std::vector<PackedClass> packed_;  // in name order
    std::vector<std::string> packedSources_;
    std::shared_ptr<const std::string> packedBytes_;
    std::string packedFile_;  // the compiled file, for errors
    mutable std::size_t classesRead_ = 0;
    std::vector<PuzzleHint> hints_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> rules_;
    std::map<std::string, std::string> rulesSources_;
    std::string artDir_;
    std::map<std::string, std::pair<double, double>> checkedPictures_;  // file -> size
    std::set<std::string> placedPictures_;
    bool indexOnly_ = false;
    bool fromCompiled_ = false;
    bool checkedAtBuild_ = false;  // compiled and nothing added since: validate() has nothing to do
};

// The compiled content files looked for for DIR, in order: DIR/content.khc,
// then the build's own when DIR is the build's content folder.
std::vector<std::string> compiledContentCandidates(const std::string& dir);

// Where the content directory is: KEYHOLE_CONTENT env, else the installed
// game's (platform/data_dirs.h), else the build's copy.
std::string defaultContentDir();

}  // namespace kh
