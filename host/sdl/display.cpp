/*
 * Puts the emulated screen, and the inspector's panel when shown, into an SDL window. The
 * presenter base keeps the packed pictures, gathers what changed and calls draw only if something
 * did or a whole redraw is due. One subclass draws through textures on an SDL renderer, the other
 * scales straight into the window's surface and hands over for good to the first kind when that
 * surface lacks 32-bit pixels. Both split the window alike and fit each picture into its part. The
 * functions at the end create the presenters and look up SDL's render drivers.
 */
#include "host/sdl/display.h"

#include <algorithm>
#include <utility>

namespace host {

// The cursor's blink is worked out from `frame`, so it moves only if the caller keeps presenting
// with advancing frame numbers. Returns whether anything was drawn.
bool presenter::present(const platform::machine& m, std::uint64_t frame, bool whole) {
    bool cursor_on = m.geometry().text && cursor_phase_on(frame);
    return draw_changes(picture_.update(m, cursor_on, layout()), whole);
}

bool presenter::present_cells(const std::vector<std::uint8_t>& cells, bool whole) {
    return draw_changes(picture_.update_cells(cells, layout()), whole);
}

// A null `lines` hides the panel. Showing or hiding it changes how the window is split, so
// panel_toggled_ makes the next draw a whole one even when neither picture changed.
void presenter::set_panel(const std::vector<std::string>* lines) {
    const bool shown = lines != nullptr;
    if (shown != panel_shown_) {
        panel_toggled_ = true;
        panel_shown_ = shown;
        panel_.forget();  // pictured whole when shown next
    }
    if (shown)
        panel_.set(*lines);  // pictured at the next draw, in the layout of then
}

// Decides whether to draw at all: with the same screen, no panel change, no toggle and `whole`
// false, it returns false without calling draw. The flags are cleared only once draw has been
// called.
bool presenter::draw_changes(bool screen_changed, bool whole) {
    whole = whole || panel_toggled_;
    // update stands first in the `||` so that it runs each time; the other way round, a
    // panel_changed_ already true would skip it and leave the panel's picture stale.
    if (panel_shown_)
        panel_changed_ = panel_.update(layout(), panel_rows_) || panel_changed_;
    if (!screen_changed && !panel_changed_ && !whole)
        return false;
    drawn_picture screen{&picture_.frame(), &picture_.rows(), screen_changed};
    // Left with a null frame when the panel is hidden, which is how draw knows to give the screen
    // the whole window.
    drawn_picture panel;
    if (panel_shown_)
        panel = {&panel_.frame(), &panel_.rows(), panel_changed_};
    draw(screen, panel, whole);
    panel_changed_ = false;
    panel_toggled_ = false;
    return true;
}

namespace {

struct texture_deleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using texture_ptr = std::unique_ptr<SDL_Texture, texture_deleter>;

// Keeps its textures between calls and uploads only the changed rows into them. The window itself
// is cleared and composed anew at each draw, since a renderer's back buffer need not survive
// SDL_RenderPresent; that is why draw can ignore `whole`.
class renderer_presenter final : public presenter {
  public:
    renderer_presenter(renderer_ptr renderer, bool aspect_4_3, window_scaler scaler)
        : renderer_(std::move(renderer)), aspect_4_3_(aspect_4_3), scaler_(scaler) {}

    // pixel_layout{} is the textures' format: red in bits 23..16, blue in 7..0.
    pixel_layout layout() override { return {}; }

    void draw(const drawn_picture& screen, const drawn_picture& panel, bool) override {
        SDL_Renderer* r = renderer_.get();
        // Without a texture (the first draw, or after a failed creation) the frame is uploaded
        // even if it is reported unchanged.
        if (screen.changed || !texture_)
            upload(*screen.frame, *screen.rows);
        if (panel.frame != nullptr && (panel.changed || !panel_texture_))
            upload_panel(*panel.frame, *panel.rows);
        int out_w = 0, out_h = 0;
        // The size in pixels, which can exceed the window's nominal size on a high-density
        // display.
        SDL_GetRendererOutputSize(r, &out_w, &out_h);
        const window_areas areas = split_window(out_w, out_h, panel.frame != nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (texture_) {
            screen_rect fit =
                fit_frame(areas.screen.w, areas.screen.h, texture_w_, texture_h_, aspect_4_3_);
            // fit_frame is given only the area's size, so the area's own corner is added
            // afterwards.
            fit.x += areas.screen.x;
            fit.y += areas.screen.y;
            SDL_Texture* shown =
                scaler_ == window_scaler::sharp ? whole_pixels(fit) : texture_.get();
            SDL_Rect dst{fit.x, fit.y, fit.w, fit.h};
            SDL_RenderCopy(r, shown, nullptr, &dst);
        }
        if (panel.frame != nullptr && panel_texture_) {
            // The final false leaves the 4:3 correction out, whatever aspect_4_3_ says: it is
            // meant for the emulated screen alone.
            screen_rect fit =
                fit_frame(areas.panel.w, areas.panel.h, panel_texture_w_, panel_texture_h_, false);
            // Pixel for pixel at its own size; smooth when the sharp scaler
            // makes it smaller or larger.
            const bool exact = fit.w == panel_texture_w_ && fit.h == panel_texture_h_;
            SDL_SetTextureScaleMode(panel_texture_.get(), exact || scaler_ == window_scaler::nearest
                                                              ? SDL_ScaleModeNearest
                                                              : SDL_ScaleModeLinear);
            SDL_Rect dst{areas.panel.x + fit.x, areas.panel.y + fit.y, fit.w, fit.h};
            SDL_RenderCopy(r, panel_texture_.get(), nullptr, &dst);
        }
        SDL_RenderPresent(r);
    }

  private:
    // The panel's rows that changed into its texture; all of them into a new one.
    void upload_panel(const packed_frame& frame, const std::vector<row_band>& rows) {
        // A panel of another height (the window's changed): a texture of its size.
        if (panel_texture_ && (frame.width != panel_texture_w_ || frame.height != panel_texture_h_))
            panel_texture_.reset();
        if (!panel_texture_) {
            panel_texture_w_ = frame.width;
            panel_texture_h_ = frame.height;
            // If this fails the pointer stays null: draw leaves the panel out, and the next draw
            // tries again.
            panel_texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, frame.width,
                                                   frame.height));
            if (!panel_texture_)
                return;
            SDL_SetTextureBlendMode(panel_texture_.get(), SDL_BLENDMODE_NONE);
            // A new texture's content is undefined, so the whole frame goes in and `rows` is not
            // consulted. The last argument is in bytes, four to a pixel: 320 pixels make 1280.
            SDL_UpdateTexture(panel_texture_.get(), nullptr, frame.pixels.data(), frame.width * 4);
            return;
        }
        update_rows(panel_texture_.get(), frame, rows);
    }

    // The bands `rows` of `frame` into a texture of its size.
    static void update_rows(SDL_Texture* texture, const packed_frame& frame,
                            const std::vector<row_band>& rows) {
        // `last` is one past the band's end: {8, 16} sends eight rows, starting at pixel 8 *
        // width.
        for (const row_band& band : rows) {
            SDL_Rect rect{0, band.first, frame.width, band.last - band.first};
            SDL_UpdateTexture(
                texture, &rect,
                frame.pixels.data() + static_cast<std::size_t>(band.first) * frame.width,
                frame.width * 4);
        }
    }

    // The rows of `frame` that changed into the texture; all of them into a
    // new one.
    void upload(const packed_frame& frame, const std::vector<row_band>& rows) {
        if (frame.width <= 0 || frame.height <= 0) {
            texture_.reset();  // a mode this host cannot show: black
            return;
        }
        // The size is unchanged, so the texture already holds the previous frame and the changed
        // bands complete it.
        if (texture_ && texture_w_ == frame.width && texture_h_ == frame.height) {
            update_rows(texture_.get(), frame, rows);
            return;
        }
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height));
        if (!texture_)
            return;
        SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
        // Both are above zero thanks to the check at the top, and whole_pixels depends on that
        // when it divides by them.
        texture_w_ = frame.width;
        texture_h_ = frame.height;
        SDL_UpdateTexture(texture_.get(), nullptr, frame.pixels.data(), frame.width * 4);
    }

    // The sharp scaler's first step on the renderer: the frame drawn k times
    // (whole, the most that fits `fit` on each axis) into a target texture,
    // which the renderer then scales smoothly to `fit`. The frame itself
    // when `fit` is a whole multiple of it, or the renderer has no targets.
    SDL_Texture* whole_pixels(screen_rect fit) {
        SDL_Renderer* r = renderer_.get();
        // A 320 x 200 frame with a fit of 1100 x 825 gives 3 * 320 = 960 by 4 * 200 = 800. A fit
        // smaller than the frame divides to 0, which max raises to 1.
        int w = std::max(1, fit.w / texture_w_) * texture_w_;
        int h = std::max(1, fit.h / texture_h_) * texture_h_;
        // In both cases the frame's own texture is copied, and that one is set to nearest scaling.
        if ((w == fit.w && h == fit.h) || SDL_RenderTargetSupported(r) != SDL_TRUE)
            return texture_.get();
        // The target is kept while the factors stay the same: widening the fit from 1100 to 1200
        // still gives 960.
        if (!whole_ || whole_w_ != w || whole_h_ != h) {
            whole_.reset(
                SDL_CreateTexture(r, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
            if (!whole_)
                return texture_.get();
            SDL_SetTextureBlendMode(whole_.get(), SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(whole_.get(), SDL_ScaleModeLinear);
            whole_w_ = w;
            whole_h_ = h;
        }
        // Drawn again each time: a target's pixels may be lost with the device.
        SDL_SetRenderTarget(r, whole_.get());
        SDL_RenderCopy(r, texture_.get(), nullptr, nullptr);
        // Back to the window, or the copies that follow in draw would land in the target.
        SDL_SetRenderTarget(r, nullptr);
        return whole_.get();
    }

    renderer_ptr renderer_;
    bool aspect_4_3_ = true;
    window_scaler scaler_ = window_scaler::sharp;
    texture_ptr texture_;  // the textures go before the renderer
    int texture_w_ = 0;
    int texture_h_ = 0;
    texture_ptr whole_;  // the sharp scaler's whole-pixel picture
    int whole_w_ = 0;
    int whole_h_ = 0;
    texture_ptr panel_texture_;  // the inspector's panel, of the panel picture's size
    int panel_texture_w_ = panel_width;
    int panel_texture_h_ = panel_height;
};

// Scales in software into the window's surface, where earlier pixels stay, so a draw can be
// limited to the changed bands. SDL owns that surface and may replace it when the window is
// resized, so it is fetched at each use and never stored.
class surface_presenter final : public presenter {
  public:
    surface_presenter(SDL_Window* window, bool aspect_4_3, window_scaler scaler)
        : window_(window), aspect_4_3_(aspect_4_3), scaler_(scaler) {}

    // The base packs its pictures in this layout before it calls draw, so it must agree with the
    // pixels draw then writes to. While there is no surface, the layout of the last direct draw
    // stands.
    pixel_layout layout() override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (fallback_ || (surface != nullptr && surface->format->BytesPerPixel != 4))
            return {};  // the software renderer's
        if (surface == nullptr)
            return layout_;
        return surface_layout(surface);
    }

    void draw(const drawn_picture& screen, const drawn_picture& panel, bool whole) override {
        if (fallback_) {
            fallback_->draw(screen, panel, whole);
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr)
            return;
        if (surface->format->BytesPerPixel != 4) {
            // A display without 32-bit pixels: SDL's software renderer converts.
            renderer_ptr r(SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE));
            // If no renderer can be made, fallback_ stays null and the next draw tries again.
            if (r) {
                fallback_ =
                    std::make_unique<renderer_presenter>(std::move(r), aspect_4_3_, scaler_);
                // The new presenter has no textures yet, so both pictures are passed as changed
                // and go up in full.
                drawn_picture all_of_screen = screen;
                all_of_screen.changed = true;
                drawn_picture all_of_panel = panel;
                all_of_panel.changed = panel.frame != nullptr;
                fallback_->draw(all_of_screen, all_of_panel, whole);
            }
            return;
        }
        const packed_frame& picture = *screen.frame;
        pixel_layout layout = surface_layout(surface);
        const window_areas areas = split_window(surface->w, surface->h, panel.frame != nullptr);
        screen_rect fit =
            fit_frame(areas.screen.w, areas.screen.h, picture.width, picture.height, aspect_4_3_);
        fit.x += areas.screen.x;
        fit.y += areas.screen.y;
        // Stays all zero without a panel, so showing or hiding one makes it differ from panel_fit_
        // below.
        screen_rect panel_fit{};
        if (panel.frame != nullptr) {
            panel_fit = fit_frame(areas.panel.w, areas.panel.h, panel.frame->width,
                                  panel.frame->height, false);
            panel_fit.x += areas.panel.x;
            panel_fit.y += areas.panel.y;
        }
        // Pixels left by the last draw are of use only if the format and both places are the same.
        // After a move or a change of size, a partial draw would leave parts of the old picture
        // around the new one.
        whole = whole || !(layout == layout_) || !(fit == fit_) || !(panel_fit == panel_fit_);
        layout_ = layout;
        fit_ = fit;
        panel_fit_ = panel_fit;

        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
        // SDL gives the pitch in bytes, and it may include padding at the end of a row; the scaler
        // steps in 32-bit pixels, so 2560 becomes 640.
        int pitch_pixels = surface->pitch / 4;
        std::vector<SDL_Rect> rects;
        if (whole) {
            // Blackens the borders too, which neither scaled picture covers.
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            scale_frame_rows(scaler_, picture, {0, picture.height}, pixels, pitch_pixels, fit);
            if (panel.frame != nullptr)
                scale_frame_rows(scaler_, *panel.frame, {0, panel.frame->height}, pixels,
                                 pitch_pixels, panel_fit);
        } else {
            // A moving marker changes a few rows of 200: only those are sent;
            // the panel's changed lines likewise.
            auto send = [&](const drawn_picture& part, screen_rect at) {
                if (part.frame == nullptr || !part.changed)
                    return;
                // The band is in the picture's rows and `drawn` in the surface's. A band can come
                // out empty, for instance when the picture is shrunk, and then no rectangle is
                // added.
                for (const row_band& band : *part.rows) {
                    row_band drawn =
                        scale_frame_rows(scaler_, *part.frame, band, pixels, pitch_pixels, at);
                    if (drawn.last > drawn.first)
                        rects.push_back({at.x, drawn.first, at.w, drawn.last - drawn.first});
                }
            };
            send(screen, fit);
            send(panel, panel_fit);
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        // Sent after the unlock. A partial draw that touched no row sends nothing.
        if (whole)
            SDL_UpdateWindowSurface(window_);
        else if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }

  private:
    static pixel_layout surface_layout(const SDL_Surface* surface) {
        return {surface->format->Rshift, surface->format->Gshift, surface->format->Bshift,
                surface->format->Amask};
    }

    // Not owned: nothing here destroys the window, so it must outlive the presenter.
    SDL_Window* window_;
    bool aspect_4_3_ = true;
    window_scaler scaler_ = window_scaler::sharp;
    // Null until the surface turns out not to have 32-bit pixels; from then on it gets each draw.
    std::unique_ptr<renderer_presenter> fallback_;
    // The format and the two places of the last direct draw, which the next one compares with its
    // own to see whether a partial draw will do.
    pixel_layout layout_{};
    screen_rect fit_{};
    screen_rect panel_fit_{};
};

}  // namespace

std::unique_ptr<presenter> make_surface_presenter(SDL_Window* window, bool aspect_4_3,
                                                  window_scaler scaler) {
    return std::make_unique<surface_presenter>(window, aspect_4_3, scaler);
}

// Takes the renderer over: it is destroyed with the presenter, after the textures made from it.
std::unique_ptr<presenter> make_renderer_presenter(renderer_ptr renderer, bool aspect_4_3,
                                                   window_scaler scaler) {
    return std::make_unique<renderer_presenter>(std::move(renderer), aspect_4_3, scaler);
}

// The result is an index for SDL_CreateRenderer. A miss gives -2 because -1 has a meaning there:
// it lets SDL choose a driver itself. Case is ignored, so "OpenGL" finds "opengl".
int render_driver_index(const std::string& wanted) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr &&
            SDL_strcasecmp(info.name, wanted.c_str()) == 0)
            return i;
    }
    return -2;
}

// In index order, for example "opengl, software"; drivers SDL cannot describe are left out, and
// with none the string is empty.
std::string render_driver_names() {
    std::string names;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr)
            names += (names.empty() ? "" : ", ") + std::string(info.name);
    }
    return names;
}

}  // namespace host
