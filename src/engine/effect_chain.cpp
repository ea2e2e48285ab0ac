/*
 * Takes 16-bit samples through SoundTouch and then an equalizer as floats, and stores them as
 * 16-bit again. Requests arrive as atomics in the shared EffectValues; tempo and pitch are picked
 * up at the start of Process and TakeReady. Prepare comes first, since it sets the channel count
 * that the buffer sizes depend on. While stretching, Process may yield less than it was given;
 * TakeReady collects finished output left in SoundTouch, and Drain pushes out the rest once no
 * input is left.
 */
#include "engine/effect_chain.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>

#include "engine/effect_values.h"

namespace lumo {

// Limits before the cast, which is undefined for values out of range: 40000 becomes 32767, while
// -1.9 is merely cut to -1.
int16_t FloatToPcm16(float value) {
  if (value > 32767.0f) return 32767;
  if (value < -32768.0f) return -32768;
  return static_cast<int16_t>(value);
}

EffectChain::EffectChain(EffectValues& values)
    : values_(values),
      tempoProcessor_(std::make_unique<soundtouch::SoundTouch>()),
      floatBuffer_(2 * kBlockFrames) {}

EffectChain::~EffectChain() = default;

void EffectChain::Prepare(unsigned sampleRate, unsigned channels) {
  channels_ = channels;
  // Zero matches the neutral settings made below, so the first SyncTempoAndPitch applies any
  // request still standing.
  appliedTempo_ = 0;
  appliedPitch_ = 0;
  flushed_ = false;
  soundtouch::SoundTouch& st = *tempoProcessor_;
  st.setSampleRate(sampleRate);
  st.setChannels(channels);
  st.setTempoChange(0.0);
  st.setPitchSemiTones(0.0);
  st.setRateChange(0.0);
  st.setSetting(SETTING_USE_QUICKSEEK, 0);
  st.setSetting(SETTING_USE_AA_FILTER, 1);
  st.clear();

  equalizer_.Init();
  block_.sampleRate = sampleRate;
  block_.channels = channels;
  equalizer_.Command(Equalizer::kDesign, &block_);
  equalizer_.Command(Equalizer::kLoadCurve, kEqualizerCurve);
  equalizer_.Reset();
}

void EffectChain::Release() { equalizer_.Free(); }

bool EffectChain::AnyActive() const {
  return values_.tempoChange.load() != 0 || values_.pitchSemitones.load() != 0 ||
         values_.equalizerOn.load() != 0;
}

// Tempo and pitch exclude each other: applying a change of one resets the other, in the shared
// values too, and clears the samples SoundTouch holds. With pitch 3 applied, a request for tempo
// 10 leaves tempo 10 and pitch 0. Tempo is looked at first, so when both have changed the pitch
// request is dropped.
void EffectChain::SyncTempoAndPitch() {
  soundtouch::SoundTouch& st = *tempoProcessor_;
  int tempo = values_.tempoChange.load();
  if (tempo != appliedTempo_) {
    st.setTempoChange(tempo);
    st.setPitchSemiTones(0.0);
    st.clear();
    appliedTempo_ = tempo;
    values_.pitchSemitones.store(0);
    appliedPitch_ = 0;
  }
  int pitch = values_.pitchSemitones.load();
  if (pitch != appliedPitch_) {
    st.setTempoChange(0.0);
    st.setPitchSemiTones(pitch);
    st.clear();
    values_.tempoChange.store(0);
    appliedTempo_ = 0;
    appliedPitch_ = pitch;
  }
}

// The shared values are left alone, so the next SyncTempoAndPitch sees a difference and applies
// them again.
void EffectChain::Idle() {
  if (!Stretching()) return;
  tempoProcessor_->setTempoChange(0.0);
  tempoProcessor_->setPitchSemiTones(0.0);
  tempoProcessor_->clear();
  appliedTempo_ = 0;
  appliedPitch_ = 0;
}

double EffectChain::HeldSongFrames() const {
  if (!Stretching()) return 0;
  soundtouch::SoundTouch& st = *tempoProcessor_;
  // Output samples waiting stand for 1 / ratio song frames each.
  const double ratio = st.getInputOutputSampleRatio();
  // At a tempo change of +100 the ratio is 0.5, so 100 waiting frames stand for 200 song frames.
  const double waiting = ratio > 0 ? st.numSamples() / ratio : 0;
  return st.numUnprocessedSamples() + waiting;
}

void EffectChain::Equalize(uint32_t frames) {
  if (values_.equalizerOn.load() == 0 || frames == 0) return;
  block_.samples = floatBuffer_.data();
  block_.bytes = frames * channels_ * 4;
  equalizer_.Process(&block_);
}

void EffectChain::StoreBlock(int16_t* out, uint32_t frames) const {
  const uint32_t count = frames * channels_;
  for (uint32_t i = 0; i < count; ++i) out[i] = FloatToPcm16(floatBuffer_[i]);
}

uint32_t EffectChain::Process(int16_t* pcm, uint32_t bytes) {
  if (channels_ == 0) return 0;
  SyncTempoAndPitch();
  uint32_t frames = bytes / channels_ / 2;
  const int16_t* read = pcm;
  int16_t* write = pcm;  // never overtakes `read`
  uint32_t yielded = 0;
  while (frames > 0) {
    uint32_t block = std::min(frames, kBlockFrames);
    for (uint32_t i = 0; i < block * channels_; ++i) floatBuffer_[i] = read[i];
    uint32_t count = block;
    if (Stretching()) {
      tempoProcessor_->putSamples(floatBuffer_.data(), block);
      // Taking at most `block` frames keeps the output within the space already read; anything
      // beyond that stays in SoundTouch for a later call.
      count = tempoProcessor_->receiveSamples(floatBuffer_.data(), block);
    }
    Equalize(count);
    StoreBlock(write, count);
    write += count * channels_;
    read += block * channels_;
    frames -= block;
    yielded += count;
  }
  return yielded * channels_ * 2;
}

uint32_t EffectChain::TakeReady(int16_t* dest, uint32_t maxBytes) {
  if (channels_ == 0 || !Stretching()) return 0;
  SyncTempoAndPitch();
  uint32_t frames = maxBytes / channels_ / 2;
  uint32_t taken = 0;
  while (taken < frames && tempoProcessor_->numSamples() > 0) {
    uint32_t want = std::min(frames - taken, kBlockFrames);
    uint32_t count = tempoProcessor_->receiveSamples(floatBuffer_.data(), want);
    if (count == 0) break;
    Equalize(count);
    StoreBlock(dest + taken * channels_, count);
    taken += count;
  }
  return taken * channels_ * 2;
}

uint32_t EffectChain::Drain(int16_t* dest, uint32_t maxBytes) {
  if (channels_ == 0 || !Stretching()) return 0;
  // Only the first call flushes; later ones just collect what that pushed out.
  if (!flushed_) {
    tempoProcessor_->flush();
    flushed_ = true;
  }
  return TakeReady(dest, maxBytes);
}

}  // namespace lumo
