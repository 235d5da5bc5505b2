/*
 * Builds sound clips from formulas, chosen by name, as float samples. Each recipe creates a Mix of
 * the requested length, layers sounds into it with add, and closes it once with fold_loop,
 * crossfade_loop or one_shot, which also sets the peak level. Sounds are functions of time in
 * seconds, yet many carry filter memory or a noise generator, so their result depends on being
 * called once per sample, in order, and on the order of the add calls.
 */
#include "desktop/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tg {

namespace {

constexpr float kTau = 6.28318530718f;

// Note 69 is 440 Hz and twelve semitones double it: 81 gives 880 Hz, 57 gives 220 Hz.
float midi_hz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// A fixed seed per clip keeps every launch sounding the same.
struct Noise {
    // Must start non-zero: shifts and xors of zero stay zero, and next() would return -1 for ever.
    std::uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Dividing by 2^31 spreads the state over 0 to 2, so the result spans -1 to 1.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

struct LowPass {
    float a;
    float z = 0.0f;
    // a is the share of the gap to the input closed at each sample: a 1500 Hz cutoff at 44100
    // samples a second gives about 0.19.
    LowPass(float cutoff, int rate) : a(1.0f - std::exp(-kTau * cutoff / static_cast<float>(rate))) {}
    float operator()(float x) { return z += a * (x - z); }
};

struct HighPass {
    LowPass lp;
    HighPass(float cutoff, int rate) : lp(cutoff, rate) {}
    // Takes away what the low-pass keeps, leaving the fast part.
    float operator()(float x) { return x - lp(x); }
};

// The phase counts cycles, not radians: 0 gives 0, 0.25 gives 0.5, 0.5 jumps to -1 and 0.75 gives
// -0.5.
float saw(float phase) { return 2.0f * (phase - std::floor(phase + 0.5f)); }

// A clip being mixed: `n` samples of clip plus a tail that either folds back into the start (loops)
// or is cut after a fade (one-shots).
class Mix {
public:
    // The buffer starts silent. Half a second at 44100 with a tail of 0.1 s makes 22050 samples of
    // clip and 4410 of tail.
    Mix(float seconds, int rate, float tail)
        : rate_(rate), n_(static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * rate))),
          x_(n_ + static_cast<std::size_t>(tail * static_cast<float>(rate)), 0.0f) {}

    int rate() const { return rate_; }
    float seconds() const { return static_cast<float>(n_) / static_cast<float>(rate_); }

    // Adds f(t) for t (seconds since `start`) in [0, dur), as far as the buffer reaches.
    void add(float start, float dur, const std::function<float(float)>& f) {
        auto i0 = static_cast<std::size_t>(std::max(0.0f, start) * static_cast<float>(rate_));
        // Whatever reaches past the buffer is dropped, so recipes may pass durations longer than
        // the time left.
        auto i1 = std::min(x_.size(), static_cast<std::size_t>((start + dur) * static_cast<float>(rate_)));
        // Calls f before add returns, which is why recipes can capture their locals by reference.
        // Because i0 is rounded down, the first t can fall just short of zero: a start of 0.0105
        // at rate 1000 gives i0 = 10 and t = -0.0005.
        for (std::size_t i = i0; i < i1; ++i) x_[i] += f(static_cast<float>(i) / static_cast<float>(rate_) - start);
    }

    // Notes that ring past the end come back in at the start, so the loop has no seam.
    std::vector<float> fold_loop(float peak) {
        // The modulo lets a tail longer than the clip wrap round more than once: with n_ = 4,
        // samples 5 and 9 both land on 1.
        for (std::size_t i = n_; i < x_.size(); ++i) x_[i % n_] += x_[i];
        x_.resize(n_);
        return finish(peak);
    }

    // For continuous sounds (noise beds): the tail crossfades over the first samples.
    std::vector<float> crossfade_loop(float peak) {
        // Sample 0 becomes x_[n_], the natural successor of the clip's last sample, so the jump
        // back is continuous. The weight then shifts to the clip's own start: with f = 4410,
        // sample 2205 is an even mix.
        std::size_t f = x_.size() - n_;
        for (std::size_t i = 0; i < f && i < n_; ++i) {
            float w = static_cast<float>(i) / static_cast<float>(f);
            x_[i] = x_[i] * w + x_[n_ + i] * (1.0f - w);
        }
        x_.resize(n_);
        return finish(peak);
    }

    // One-shots start and end in silence.
    std::vector<float> one_shot(float peak) {
        x_.resize(n_);
        // The ramps last 2 ms in and 20 ms out, 88 and 882 samples at 44100. Capping each at a
        // quarter of the clip keeps them from meeting in a very short one, and a length of zero
        // skips the loop and its division.
        std::size_t in = std::min<std::size_t>(n_ / 4, static_cast<std::size_t>(rate_ / 500));
        std::size_t out = std::min<std::size_t>(n_ / 4, static_cast<std::size_t>(rate_ / 50));
        for (std::size_t i = 0; i < in; ++i) x_[i] *= static_cast<float>(i) / static_cast<float>(in);
        for (std::size_t i = 0; i < out; ++i) x_[n_ - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
        return finish(peak);
    }

private:
    std::vector<float> finish(float peak) {
        float m = 0.0f;
        for (float v : x_) m = std::max(m, std::abs(v));
        // The loudest sample lands on peak, so levels inside a recipe set only the balance between
        // its layers. Silence is left alone, as it would divide by zero.
        if (m > 0.0f)
            for (float& v : x_) v *= peak / m;
        // Hands the buffer over, so a Mix is spent after its closing call.
        return std::move(x_);
    }

    int rate_;
    std::size_t n_;
    std::vector<float> x_;
};

constexpr float kSfxPeak = 0.85f;
constexpr float kMusicPeak = 0.55f;

float env_ad(float t, float attack, float decay) {
    // Climbs to 1 over the attack, then falls exponentially: with decay 7 it is at about half 0.1
    // s later.
    return t < attack ? t / attack : std::exp(-(t - attack) * decay);
}

// A short struck tone: sine with two overtones.
std::function<float(float)> pluck(float hz, float decay, float level) {
    // The second partial is multiplied by the decay once more than the others, so it dies faster
    // and the tone grows purer as it rings.
    return [=](float t) {
        float p = kTau * hz * t;
        return level * env_ad(t, 0.004f, decay) *
               (std::sin(p) + 0.45f * std::sin(2.0f * p) * std::exp(-t * decay) + 0.2f * std::sin(3.0f * p));
    };
}

// A brassy held tone through a low-pass, with a soft attack and release.
std::function<float(float)> brass(float hz, float dur, float level, int rate, float vibrato = 0.0f) {
    // The lambda is const and std::function copies it, so the filter lives behind a shared
    // pointer. Its memory carries over between calls: make a new brass for each note.
    auto lp = std::make_shared<LowPass>(hz * 5.0f, rate);
    return [=](float t) {
        // Rises in 30 ms and falls over the last 80 ms; for a 0.33 s note the fall starts at 0.25
        // s. The inner max holds it at zero past dur.
        float e = std::min({1.0f, t / 0.03f, std::max(0.0f, (dur - t) / 0.08f)});
        float f = hz * (1.0f + vibrato * std::sin(kTau * 5.5f * t) * std::min(1.0f, t / 0.3f));
        // The second saw is half a percent sharp, so the two beat slowly against each other, about
        // once a second at 220 Hz.
        return level * e * (*lp)(saw(f * t) + 0.5f * saw(f * 1.005f * t));
    };
}

// ---- sound effects ----

std::vector<float> click(float len, int rate) {
    Mix m(len, rate, 0.0f);
    Noise n{0x1234u};
    // A decaying 1650 Hz ping, with a noise tick that is gone within a few milliseconds.
    m.add(0.0f, len, [&](float t) {
        return std::exp(-t * 55.0f) * std::sin(kTau * 1650.0f * t) + 0.35f * std::exp(-t * 400.0f) * n.next();
    });
    return m.one_shot(kSfxPeak);
}

std::vector<float> pageflip(float len, int rate) {
    Mix m(len, rate, 0.0f);
    Noise n{0xBEEFu};
    LowPass lp(1500.0f, rate);
    // Together with the low-pass this leaves a band of noise between roughly 400 and 1500 Hz.
    HighPass hp(400.0f, rate);
    m.add(0.0f, len, [&](float t) {
        float u = t / len;
        // A squared half sine: zero at both ends of the clip, full in the middle.
        float swoosh = std::pow(std::sin(3.14159f * u), 2.0f);
        return swoosh * hp(lp(n.next())) * (1.0f + 0.5f * std::sin(kTau * 18.0f * t));
    });
    m.add(len * 0.78f, len * 0.2f, [&](float t) { return 0.4f * std::exp(-t * 90.0f) * n.next(); });
    return m.one_shot(kSfxPeak);
}

// Pipes a minor third apart, as on a truck's air horn. It sounds for as long as its button is
// held, so it is a steady tone that loops: every pipe is tuned to a whole number of cycles in the
// clip, and the filters' first moments are crossfaded away.
std::vector<float> horn(float len, int rate) {
    constexpr float kTail = 0.1f;
    Mix m(len, rate, kTail);
    auto pipe = [&](float hz, float level) {
        // With len = 0.5, 277 Hz would make 138.5 cycles; rounding to 139 moves it to 278 Hz. At
        // least one cycle is kept in a very short clip.
        auto in_loop = [len](float f) { return std::max(1.0f, std::round(f * len)) / len; };
        float f = in_loop(hz), detuned = in_loop(hz * 1.005f);
        auto lp = std::make_shared<LowPass>(hz * 5.0f, rate);
        return [=](float t) { return level * (*lp)(saw(f * t) + 0.5f * saw(detuned * t)); };
    };
    // Each pipe sounds through the tail too, since the crossfade needs the tone to go on beyond
    // the end.
    m.add(0.0f, len + kTail, pipe(185.0f, 1.0f));
    m.add(0.0f, len + kTail, pipe(220.0f, 0.8f));
    m.add(0.0f, len + kTail, pipe(277.0f, 0.5f));
    // The tail repeats the same steady tone, so folding it in would make the loop's start louder;
    // blending keeps the level.
    return m.crossfade_loop(kSfxPeak);
}

std::vector<float> engine_idle(float len, int rate) {
    constexpr float kFiring = 45.0f;  // a six-cylinder diesel at idle
    Mix m(len, rate, 0.15f);
    float phases[10];
    Noise n{0xD1E5u};
    // Scattered phases stop the ten harmonics from peaking together as one sharp pulse.
    for (float& p : phases) p = n.next() * 3.14159f;
    m.add(0.0f, len + 0.15f, [&](float t) {
        float v = 0.0f;
        for (int k = 1; k <= 10; ++k)
            v += std::sin(kTau * kFiring * static_cast<float>(k) * t + phases[k - 1]) / std::pow(static_cast<float>(k), 0.8f);
        // The firing of each cylinder pair throbs at a third of the base rate.
        return v * (1.0f + 0.35f * std::sin(kTau * kFiring / 3.0f * t));
    });
    LowPass lp(260.0f, rate);
    m.add(0.0f, len + 0.15f, [&](float) { return 1.2f * lp(n.next()); });
    // Neither the noise nor every harmonic need fit the clip's length, so the crossfade hides the
    // join.
    return m.crossfade_loop(kSfxPeak);
}

std::vector<float> brake(float len, int rate) {
    Mix m(len, rate, 0.0f);
    Noise n{0xB7A4u};
    HighPass hp(2500.0f, rate);
    LowPass lp(9000.0f, rate);
    m.add(0.0f, len, [&](float t) {
        // Opens in 20 ms, holds until 35% of the clip, then decays to about half every 0.1 s.
        float e = std::min(1.0f, t / 0.02f) * (t < len * 0.35f ? 1.0f : std::exp(-(t - len * 0.35f) * 7.0f));
        return e * lp(hp(n.next()));
    });
    m.add(0.0f, 0.05f, [&](float t) { return 0.8f * std::exp(-t * 120.0f) * std::sin(kTau * 900.0f * t); });
    return m.one_shot(kSfxPeak);
}

std::function<float(float)> metal_hit(float base, float decay, float level, std::uint32_t seed, int rate) {
    auto n = std::make_shared<Noise>(Noise{seed});
    auto lp = std::make_shared<LowPass>(1800.0f, rate);
    return [=](float t) {
        // The ratios are not whole numbers, so the partials do not fuse into one musical pitch and
        // the hit sounds like metal. Higher ones start weaker and die faster.
        static constexpr float kRatios[] = {1.0f, 2.54f, 4.61f, 7.17f};
        float v = 0.0f;
        for (int i = 0; i < 4; ++i)
            v += std::sin(kTau * base * kRatios[i] * t) * std::exp(-t * decay * (1.0f + 0.6f * static_cast<float>(i))) /
                 static_cast<float>(i + 1);
        return level * (v + 1.5f * std::exp(-t * 60.0f) * (*lp)(n->next()));
    };
}

std::vector<float> coupling(float len, int rate) {
    Mix m(len, rate, 0.0f);
    // Times are fixed seconds, not shares of the clip: a heavy hit, a lighter one at 0.42 s, then
    // a hiss from 0.7 to 1.15 s. A shorter clip loses the later parts.
    m.add(0.05f, len, metal_hit(170.0f, 9.0f, 1.0f, 11u, rate));
    m.add(0.42f, len, metal_hit(420.0f, 16.0f, 0.6f, 12u, rate));
    Noise n{0xC0C0u};
    HighPass hp(3000.0f, rate);
    m.add(0.7f, 0.45f, [&](float t) { return 0.25f * std::sin(3.14159f * t / 0.45f) * hp(n.next()); });
    return m.one_shot(kSfxPeak);
}

std::vector<float> trailer_legs(float len, int rate) {
    Mix m(len, rate, 0.0f);
    Noise n{0x7E65u};
    // Shared by all clicks. They start about 71 ms apart and last 50 ms, so they never overlap.
    LowPass lp(2400.0f, rate);
    // A crank: ratchet clicks over a geared whine that winds down at the end.
    for (float t0 = 0.03f; t0 < len - 0.1f; t0 += 1.0f / 14.0f)
        m.add(t0, 0.05f, [&](float t) { return 0.7f * std::exp(-t * 150.0f) * lp(n.next()); });
    m.add(0.0f, len, [&](float t) {
        // Fades the whine in over 0.1 s and out over the last 0.3 s.
        float e = std::min(1.0f, t / 0.1f) * std::min(1.0f, (len - t) / 0.3f);
        float f = 110.0f + 8.0f * std::sin(kTau * 3.0f * t);
        return 0.35f * e * (saw(f * t) * 0.6f + std::sin(kTau * 3.0f * f * t) * 0.4f);
    });
    return m.one_shot(kSfxPeak);
}

std::vector<float> crash(float len, int rate) {
    Mix m(len, rate, 0.0f);
    Noise n{0xC4A5u};
    m.add(0.0f, len, [&](float t) {
        // f sinks from 130 towards 40, so the boom drops in pitch as it fades.
        float f = 40.0f + 90.0f * std::exp(-t * 12.0f);
        return 1.2f * std::exp(-t * 7.0f) * std::sin(kTau * f * t);
    });
    LowPass lp(3000.0f, rate);
    m.add(0.0f, len, [&](float t) { return std::exp(-t * 6.0f) * lp(n.next()); });
    // Bits of glass and metal after the impact.
    Noise pick{0x5EEDu};
    // The scatter has its own generator, so it does not depend on how many noise samples the
    // layers above drew, and stays the same at every rate. next() * 0.5 + 0.5 maps to 0..1, giving
    // starts from 0.05 to 0.55 s and pitches from 2200 to 4700 Hz.
    for (int i = 0; i < 14; ++i) {
        float start = 0.05f + 0.5f * (pick.next() * 0.5f + 0.5f);
        float hz = 2200.0f + 2500.0f * (pick.next() * 0.5f + 0.5f);
        m.add(start, 0.2f, pluck(hz, 35.0f, 0.18f));
    }
    return m.one_shot(kSfxPeak);
}

std::vector<float> reverse_beeper(float len, int rate) {
    Mix m(len, rate, 0.0f);
    // The silent second half is the gap between beeps when the clip loops.
    float on = len * 0.5f;
    m.add(0.0f, on, [&](float t) {
        float e = std::min({1.0f, t / 0.005f, (on - t) / 0.005f});
        float p = kTau * 1000.0f * t;
        return e * (std::sin(p) + 0.3f * std::sin(3.0f * p));
    });
    // There is no tail here, so this only sets the peak.
    return m.fold_loop(kSfxPeak);
}

std::vector<float> jingle(float len, int rate, bool success) {
    Mix m(len, rate, 0.0f);
    if (success) {
        // Up the major chord, then the chord rings.
        const float notes[] = {72, 76, 79, 84};
        // Notes start 0.12 s apart but last 0.6 s, so they ring into one another.
        for (int i = 0; i < 4; ++i) m.add(0.12f * static_cast<float>(i), 0.6f, pluck(midi_hz(notes[i]), 7.0f, 0.8f));
        for (float n : {72.0f, 76.0f, 79.0f, 84.0f})
            m.add(0.55f, len - 0.55f, pluck(midi_hz(n), 2.2f, 0.45f));
        m.add(0.55f, len - 0.55f, pluck(midi_hz(48), 2.5f, 0.6f));
    } else {
        // Down by semitones; the last note sags with a wobble.
        const float notes[] = {67, 66, 65};
        for (int i = 0; i < 3; ++i)
            m.add(0.35f * static_cast<float>(i), 0.33f, brass(midi_hz(notes[i]), 0.33f, 0.7f, rate));
        // Ends 50 ms before the clip does, and needs a clip longer than 1.1 s to be heard at all.
        m.add(1.05f, len - 1.1f, brass(midi_hz(64), len - 1.1f, 0.8f, rate, 0.02f));
    }
    return m.one_shot(kSfxPeak);
}

// ---- music: loops of whole bars at 120 beats a minute ----

struct Chord {
    float root;  // midi note
    bool minor;
};

struct Style {
    // Must not be empty: music() takes the bar number modulo its size.
    std::vector<Chord> progression;  // one chord per bar, repeated to fill the loop
    bool drive;                      // full drum kit and eighth-note bass
    bool syncopated;
    std::uint32_t seed;
};

float kick(float t) {
    float f = 45.0f + 80.0f * std::exp(-t * 30.0f);
    return std::exp(-t * 12.0f) * std::sin(kTau * f * t);
}

std::vector<float> music(float len, int rate, const Style& s) {
    constexpr float kBeat = 0.5f;
    constexpr float kBar = 4.0f * kBeat;
    // The last bar's notes ring into the tail and are folded under the first bar, as if the loop
    // had already been playing.
    Mix m(len, rate, 1.5f);
    // A bar is 2 s, so a 16 s clip holds 8 bars and plays a four-chord progression twice.
    int bars = std::max(1, static_cast<int>(std::lround(len / kBar)));
    // One generator serves every drum hit in turn, so adding or removing a hit changes the noise
    // of all later ones.
    Noise n{s.seed};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = s.progression[static_cast<std::size_t>(bar) % s.progression.size()];
        float t0 = static_cast<float>(bar) * kBar;
        float third = c.minor ? 3.0f : 4.0f;
        // Root, third and fifth in semitones: a minor chord on 57 is 57, 60, 64.
        float tones[3] = {c.root, c.root + third, c.root + 7.0f};
        // Pad: the chord held over the bar.
        for (float tone : tones) {
            float hz = midi_hz(tone + 12.0f);
            m.add(t0, kBar + 0.4f, [hz](float t) {
                // The pad lasts 2.4 s and fades from 1.8 s on, while the next bar's pad rises from
                // 2.0 s, so the chords overlap without a gap.
                float e = std::min({1.0f, t / 0.25f, std::max(0.0f, (kBar + 0.4f - t) / 0.6f)});
                return 0.08f * e * (std::sin(kTau * hz * t) + 0.3f * std::sin(kTau * 2.0f * hz * t + 0.3f));
            });
        }
        // Bass.
        int steps = s.drive ? 8 : 4;
        float step = kBar / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            // Leaves out the third and sixth steps of the bar, which gives the pushed rhythm.
            if (s.syncopated && (i == 2 || i == 5)) continue;
            // In the driving styles, the last of every four steps jumps up an octave.
            float note = c.root - 12.0f + ((s.drive && i % 4 == 3) ? 12.0f : 0.0f);
            m.add(t0 + step * static_cast<float>(i), step, brass(midi_hz(note), step * 0.9f, 0.32f, rate));
        }
        // Arpeggio over the chord.
        int arp = s.drive ? 16 : 8;
        float astep = kBar / static_cast<float>(arp);
        for (int i = 0; i < arp; ++i) {
            // Steps through the chord as 0, 1, 2, or as 0, 2, 1 when syncopated, two octaves up;
            // the last two of every eight notes go one octave higher.
            float tone = tones[(i * (s.syncopated ? 2 : 1)) % 3] + 24.0f + (i % 8 >= 6 ? 12.0f : 0.0f);
            m.add(t0 + astep * static_cast<float>(i), 0.4f, pluck(midi_hz(tone), s.drive ? 14.0f : 8.0f, 0.09f));
        }
        // Drums.
        for (int beat = 0; beat < 4; ++beat) {
            float tb = t0 + kBeat * static_cast<float>(beat);
            // Driving styles kick on every beat, the others on the first and third.
            if (s.drive || beat % 2 == 0) m.add(tb, 0.35f, [](float t) { return 0.55f * kick(t); });
            if (s.drive && beat % 2 == 1) {
                // Each hit gets a fresh filter, so no memory of an earlier hit leaks into it.
                auto hp = std::make_shared<HighPass>(900.0f, rate);
                m.add(tb, 0.25f, [&n, hp](float t) {
                    return 0.3f * std::exp(-t * 18.0f) * ((*hp)(n.next()) + 0.5f * std::sin(kTau * 190.0f * t));
                });
            }
            int hats = s.syncopated ? 4 : 2;
            for (int h = 0; h < hats; ++h) {
                auto hp = std::make_shared<HighPass>(6000.0f, rate);
                // The hat on the beat is the loudest; those between play at 60% of it.
                float level = (s.drive ? 0.09f : 0.05f) * (h == 0 ? 1.0f : 0.6f);
                m.add(tb + kBeat * static_cast<float>(h) / static_cast<float>(hats), 0.06f,
                      [&n, hp, level](float t) { return level * std::exp(-t * 70.0f) * (*hp)(n.next()); });
            }
        }
    }
    return m.fold_loop(kMusicPeak);
}

using Maker = std::function<std::vector<float>(float, int)>;

const std::map<std::string, Maker, std::less<>>& makers() {
    // Built once, on first use. std::less<> lets find() take a string_view without making a
    // string.
    static const std::map<std::string, Maker, std::less<>> m{
        {"click", click},
        {"pageflip", pageflip},
        {"horn", horn},
        {"engine", engine_idle},
        {"brake", brake},
        {"coupling", coupling},
        {"trailerlegs", trailer_legs},
        {"crash", crash},
        {"reverse", reverse_beeper},
        {"complete", [](float l, int r) { return jingle(l, r, true); }},
        {"fail", [](float l, int r) { return jingle(l, r, false); }},
        // C major, easy-going, for the menus.
        {"music_menu",
         [](float l, int r) { return music(l, r, {{{60, false}, {67, false}, {69, true}, {65, false}}, false, false, 1u}); }},
        // A minor, driving.
        {"music_drive1",
         [](float l, int r) { return music(l, r, {{{57, true}, {53, false}, {60, false}, {55, false}}, true, false, 2u}); }},
        // D with a pushed bass line.
        {"music_drive2",
         [](float l, int r) { return music(l, r, {{{50, false}, {48, false}, {55, false}, {50, false}}, true, true, 3u}); }},
        // E minor, pushed, for the long roads.
        {"music_drive3",
         [](float l, int r) { return music(l, r, {{{52, true}, {48, false}, {55, false}, {50, false}}, true, true, 4u}); }},
    };
    return m;
}

}  // namespace

std::vector<float> synthesize_clip(std::string_view name, float seconds, int rate) {
    auto it = makers().find(name);
    // An unknown name gives an empty clip. The recipes divide by length and rate, so zero and
    // negative values have to stop here.
    if (it == makers().end() || seconds <= 0.0f || rate <= 0) return {};
    return it->second(seconds, rate);
}

}  // namespace tg
