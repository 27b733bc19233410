// keyhole --screenshot: the pictures of the first screens, and the play page
// against its committed reference picture.
#ifdef KEYHOLE_HAVE_DESKTOP
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <stb_image.h>

#include "run_binary.h"

namespace kh::test {
namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    int at(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * w + x) * 3 + c]; }
};

Image load(const std::string& path) {
    Image img;
    int comp = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &comp, 3);
    if (!data) return img;
    img.rgb.assign(data, data + static_cast<size_t>(img.w) * img.h * 3);
    stbi_image_free(data);
    return img;
}

// Share of pixels whose colour moved by more than the threshold in any channel.
double changedShare(const Image& a, const Image& b, int threshold = 32) {
    size_t changed = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.rgb[i + c] - b.rgb[i + c]));
        if (d > threshold) ++changed;
    }
    return static_cast<double>(changed) / (a.rgb.size() / 3);
}

std::string screen(const std::string& name) { return std::string(KEYHOLE_TEST_DATA) + "/screens/" + name + ".keyhole"; }

Image shoot(const std::string& name, std::vector<std::string> extra = {}) {
    std::string out = freshDir("shot") + "/" + name + ".png";
    std::vector<std::string> args{"--screenshot", out, "--script", screen(name)};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = runKeyhole(args);
    EXPECT_EQ(0, r.exitCode) << r.err;
    return load(out);
}

TEST(Screenshot, FirstScreensAreDistinctPicturesWithContent) {
    const char* names[] = {"loader", "playpage", "instructions", "first_wall"};
    std::vector<Image> shots;
    for (const char* n : names) {
        Image img = shoot(n);
        ASSERT_EQ(800, img.w) << n;
        ASSERT_EQ(480, img.h) << n;
        // Text and buttons over a background: many colours, not a flat fill.
        std::set<int> colours;
        for (size_t i = 0; i < img.rgb.size(); i += 3) colours.insert(img.rgb[i] << 16 | img.rgb[i + 1] << 8 | img.rgb[i + 2]);
        EXPECT_GT(colours.size(), 20u) << n;
        shots.push_back(std::move(img));
    }
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_GT(changedShare(shots[i], shots[j]), 0.01) << names[i] << " looks like " << names[j];
}

TEST(Screenshot, SizeStretchesAndOutlinesMarkTheArmedButtons) {
    Image small = shoot("first_wall", {"--size", "400x300"});
    EXPECT_EQ(400, small.w);
    EXPECT_EQ(300, small.h);
    Image plain = shoot("first_wall"), marked = shoot("first_wall", {"--outlines"});
    size_t magenta = 0;
    for (size_t i = 0; i < marked.rgb.size(); i += 3)
        if (marked.rgb[i] > 230 && marked.rgb[i + 1] < 90 && marked.rgb[i + 2] > 200) ++magenta;
    EXPECT_GT(magenta, 200u) << "outlines around the wall's buttons";
    EXPECT_LT(changedShare(plain, marked), 0.05) << "outlines only";
}

TEST(Screenshot, BadArgumentsAreOneLineErrors) {
    auto r = runKeyhole({"--screenshot", freshDir("bad") + "/x.png", "--script", "/no/such/script"});
    EXPECT_EQ(2, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("/no/such/script")) << r.err;
    r = runKeyhole({"--screenshot", "/no/such/dir/x.png"});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("/no/such/dir/x.png")) << r.err;
    r = runKeyhole({"--screenshot", freshDir("bad") + "/x.png", "--size", "12"});
    EXPECT_EQ(2, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("--size")) << r.err;
}

// The committed picture of the play page. When its art changes on purpose,
// redraw it with scripts/update_reference.sh, look at it, and commit it.
TEST(Screenshot, PlayPageMatchesTheReferencePicture) {
    std::string ref = std::string(KEYHOLE_TEST_DATA) + "/reference/playpage.png";
    Image want = load(ref);
    ASSERT_EQ(800, want.w) << "cannot read " << ref;
    std::string out = freshDir("reference") + "/playpage.png";
    auto r = runKeyhole({"--screenshot", out, "--script", screen("playpage")});
    ASSERT_EQ(0, r.exitCode) << r.err;
    Image got = load(out);
    ASSERT_EQ(want.w, got.w);
    ASSERT_EQ(want.h, got.h);
    // A little room for the glyph edges of other font rasteriser versions;
    // a new or moved button, even in colours close to the background, is
    // well beyond it.
    EXPECT_LE(changedShare(want, got, 12), 0.0025) << "the play page changed: compare " << out << " with " << ref;
}

}  // namespace
}  // namespace kh::test
#endif
