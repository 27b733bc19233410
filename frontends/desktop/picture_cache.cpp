/*
 * Turns SVG files into SDL textures and keeps them by file and requested size. prefetch queues
 * work for threads that draw surfaces into done_, upload turns those into textures on the
 * renderer's thread, and get returns a kept texture or draws a missing one on the spot. m_ guards
 * the queue, pending_, current_ and done_; the textures, the recency list and failed_ belong to
 * the calling thread alone. Workers read dir_ without the lock, so the folder must be set before
 * the first prefetch.
 */
#include "desktop/picture_cache.h"

#include <algorithm>
#include <cstdio>

#include <SDL_image.h>

namespace kh::desktop {

PictureCache::PictureCache(SDL_Renderer* renderer, std::size_t budgetBytes) : r_(renderer), budget_(budgetBytes) {}

// The workers are joined before done_ is emptied, because one caught in the middle of a picture
// still adds its surface there.
PictureCache::~PictureCache() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& w : workers_) w.join();
    for (auto& [k, s] : done_) SDL_FreeSurface(s);
    for (auto& [k, e] : textures_) SDL_DestroyTexture(e.texture);
}

std::string PictureCache::key(const std::string& file, int w, int h) {
    return file + "@" + std::to_string(w) + "x" + std::to_string(h);
}

SDL_Surface* PictureCache::rasterise(const std::string& file, int w, int h, std::string& err) const {
    std::string path = dir_ + "/" + file;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        err = path + ": cannot read";
        return nullptr;
    }
    // The rasteriser keeps the picture's proportions; the caller asks for the
    // size whose smaller scale is the one it needs.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) err = path + ": cannot draw: " + IMG_GetError();
    return s;
}

// Takes ownership of the surface, which is freed even when no texture comes of it. Room is made
// before the new entry is added: with a budget of 100 MiB, a 1024x1024 picture counts 4 MiB, so
// the others are cut to 96. A picture larger than the whole budget empties the cache and is still
// kept.
SDL_Texture* PictureCache::store(const std::string& k, SDL_Surface* surface) {
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, surface);
    std::size_t size = static_cast<std::size_t>(surface->w) * surface->h * 4;
    SDL_FreeSurface(surface);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    evictUntil(budget_ > size ? budget_ - size : 0);
    recent_.push_front(k);
    textures_[k] = Entry{tex, size, recent_.begin()};
    bytes_ += size;
    return tex;
}

void PictureCache::evictUntil(std::size_t bytes) {
    while (!recent_.empty() && bytes_ > bytes) {
        auto old = textures_.find(recent_.back());
        bytes_ -= old->second.bytes;
        SDL_DestroyTexture(old->second.texture);
        textures_.erase(old);
        recent_.pop_back();
    }
}

void PictureCache::setBudget(std::size_t bytes) {
    budget_ = bytes;
    evictUntil(budget_);
}

SDL_Texture* PictureCache::get(const std::string& file, int w, int h) {
    std::string k = key(file, w, h);
    if (auto it = textures_.find(k); it != textures_.end()) {
        // Splicing moves the node without invalidating the iterator held in the entry.
        recent_.splice(recent_.begin(), recent_, it->second.use);
        return it->second.texture;
    }
    {
        // Asked for ahead and not ready yet: taken back from the queue and
        // drawn here, or waited for if the worker is drawing it right now.
        std::unique_lock<std::mutex> lock(m_);
        if (pending_.count(k)) {
            auto queued = std::find_if(queue_.begin(), queue_.end(),
                                       [&](const Want& q) { return key(q.file, q.w, q.h) == k; });
            if (queued != queue_.end()) {
                queue_.erase(queued);
                pending_.erase(k);
            } else {
                // Returns at once if the surface already lies in done_.
                finished_.wait(lock, [&] { return current_.count(k) == 0; });
            }
        }
    }
    upload(1 << 30);  // it may have just been finished by the worker
    if (auto it = textures_.find(k); it != textures_.end()) return it->second.texture;
    if (failed_.count(file)) return nullptr;
    std::string err;
    ++onDemand_;
    SDL_Surface* s = rasterise(file, w, h, err);
    if (!s) {
        std::fprintf(stderr, "keyhole: picture %s\n", err.c_str());
        // Recorded by file, so one failure rules out every size of it.
        failed_.insert(file);
        return nullptr;
    }
    return store(k, s);
}

void PictureCache::prefetch(const std::vector<Want>& wants) {
    {
        std::lock_guard<std::mutex> lock(m_);
        for (const Want& w : wants) {
            std::string k = key(w.file, w.w, w.h);
            if (textures_.count(k) || pending_.count(k) || failed_.count(w.file)) continue;
            pending_.insert(k);
            queue_.push_back(w);
        }
        if (queue_.empty()) return;
    }
    while (workers_.size() < kWorkers) workers_.emplace_back([this] { work(); });
    wake_.notify_all();
}

void PictureCache::work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Want w = queue_.front();
        queue_.pop_front();
        std::string k = key(w.file, w.w, w.h);
        // Marked before the lock is released, so get and idle never find the key missing from both
        // queue_ and current_.
        current_.insert(k);
        lock.unlock();
        std::string err;
        SDL_Surface* s = rasterise(w.file, w.w, w.h, err);
        lock.lock();
        if (s) done_.emplace_back(k, s);
        else pending_.erase(k);
        current_.erase(k);
        finished_.notify_all();
    }
}

void PictureCache::upload(int maxUploads) {
    std::vector<std::pair<std::string, SDL_Surface*>> ready;
    {
        std::lock_guard<std::mutex> lock(m_);
        int n = std::min<int>(maxUploads, static_cast<int>(done_.size()));
        ready.assign(done_.begin(), done_.begin() + n);
        done_.erase(done_.begin(), done_.begin() + n);
        // Keys stay pending while their surfaces wait in done_, which stops prefetch from queueing
        // them twice.
        for (auto& [k, s] : ready) pending_.erase(k);
    }
    for (auto& [k, s] : ready) {
        if (textures_.count(k)) {
            SDL_FreeSurface(s);
            continue;
        }
        store(k, s);
    }
}

// Finished surfaces may still be waiting for upload when this is true.
bool PictureCache::idle() {
    std::lock_guard<std::mutex> lock(m_);
    return queue_.empty() && current_.empty();
}

}  // namespace kh::desktop
