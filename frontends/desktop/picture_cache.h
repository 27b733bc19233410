#pragma once
// The content's SVG pictures as textures, rasterised once per pixel size and
// kept (least recently used go first past a memory budget). Pictures can be
// asked for ahead of need: a worker thread rasterises them off the frame loop
// and the frame loop only uploads what is ready, so a tap never waits for a
// picture it has not seen before. Two workers share the queue, so the first
// screen's pictures are drawn side by side while the window is being opened.
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

namespace kh::desktop {

class PictureCache {
public:
    // The renderer may come later (setRenderer): pictures can be asked for
    // ahead before there is a window to upload them to.
    explicit PictureCache(SDL_Renderer* renderer, std::size_t budgetBytes = 192u << 20);
    void setRenderer(SDL_Renderer* renderer) { r_ = renderer; }
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    void setDirectory(std::string dir) { dir_ = std::move(dir); }
    // A new budget; the least recently used pictures go until the rest fits.
    void setBudget(std::size_t bytes);
    std::size_t budget() const { return budget_; }
    // The texture of the picture at this pixel size; rasterised now when no
    // one asked for it before (nullptr with the error said once on stderr
    // when the file cannot be drawn).
    SDL_Texture* get(const std::string& file, int w, int h);
    // Asks for pictures ahead of need, in order; the worker rasterises them.
    struct Want {
        std::string file;
        int w = 0, h = 0;
    };
    void prefetch(const std::vector<Want>& wants);
    // Uploads up to maxUploads finished pictures; call once a frame (once
    // there is a renderer).
    void upload(int maxUploads = 4);
    // True once nothing asked for is still being rasterised (for tests and benchmarks).
    bool idle();

    std::size_t bytes() const { return bytes_; }
    // Pictures rasterised in the frame that needed them (not ahead of need).
    int rasterisedOnDemand() const { return onDemand_; }
    std::size_t count() const { return textures_.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::size_t bytes = 0;
        std::list<std::string>::iterator use;
    };
    static std::string key(const std::string& file, int w, int h);
    SDL_Surface* rasterise(const std::string& file, int w, int h, std::string& err) const;
    SDL_Texture* store(const std::string& k, SDL_Surface* surface);
    void evictUntil(std::size_t bytes);  // drops the least recently used until at most bytes are kept
    void work();

    SDL_Renderer* r_;
    std::string dir_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, Entry> textures_;
    std::list<std::string> recent_;  // most recently used first
    std::unordered_set<std::string> failed_;
    int onDemand_ = 0;

    // Shared with the worker.
    std::mutex m_;
    std::condition_variable wake_, finished_;
    std::list<Want> queue_;
    std::unordered_set<std::string> pending_;  // queued or being rasterised
    std::vector<std::pair<std::string, SDL_Surface*>> done_;
    std::unordered_set<std::string> current_;  // the keys the workers are rasterising
    bool stop_ = false;
    static constexpr int kWorkers = 2;
    std::vector<std::thread> workers_;
};

}  // namespace kh::desktop
