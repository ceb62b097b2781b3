/*
 * Plays the game's sounds on two small tables of voices. The static Audio calls look up the
 * current world's system, which claims a voice and tells the back end it started; later calls
 * reach an effect voice through its id, and 0 marks a free one. Once a frame OnEndOfFrame ends
 * voices that are finished or have lost their owner, recomputes distance gains, moves the music
 * fades and submits the result. RecordingAudio, in place until another back end is set, keeps
 * counts, recent starts and the last submitted list.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace ih {

IH_WORLD_SYSTEM(AudioSystem, 960);

namespace {

// The last system asked for, by world: GetSystem walks every system with a cast, and sounds start
// many times a second.
World* cachedWorld = nullptr;
AudioSystem* cachedSystem = nullptr;

// The negated test also catches NaN, which fails every ordered comparison. So 0, negative and NaN
// pitches become 1, while 0.1 is raised to 0.25 and 9 is lowered to 4.
float ClampPitch(float p) {
  if (!(p > 0.f)) return 1.f;
  return std::clamp(p, AudioSystem::kMinPitch, AudioSystem::kMaxPitch);
}
float ClampVolume(float v) { return v > 0.f ? std::min(v, 1.f) : 0.f; }

}  // namespace

AudioSystem::AudioSystem(World&) : backend_(std::make_unique<RecordingAudio>()) {}

AudioSystem::~AudioSystem() {
  backend_.reset();
  // Without this a later world at the same address would match cachedWorld and be handed a dead
  // system. The test leaves the cache alone when it already names another system.
  if (cachedSystem == this) {
    cachedSystem = nullptr;
    cachedWorld = nullptr;
  }
}

AudioSystem* AudioSystem::Current() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  if (w != cachedWorld || !cachedSystem) {
    cachedWorld = w;
    cachedSystem = w->GetSystem<AudioSystem>();
  }
  return cachedSystem;
}

// Null brings a recording back end in, so the other methods use backend_ without a test. Voices
// already playing are not announced to the new back end: it first sees them in the next Submit,
// without a Started.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudio>();
}

AudioListener AudioSystem::Listener() const {
  AudioListener l;
  if (Camera* cam = Camera::main()) {
    Transform& t = cam->transform();
    l.position = t.position();
    l.right = t.right();
  }
  return l;
}

uint32_t AudioSystem::NextId() {
  if (++nextId_ == 0) ++nextId_;  // 0 is the invalid handle
  return nextId_;
}

AudioSystem::Voice* AudioSystem::Find(AudioHandle h) {
  // Free voices carry id 0, so without this test an empty handle would match the first of them. A
  // handle whose sound has ended finds nothing even after its slot is reused, because the new
  // sound has a new id.
  if (!h) return nullptr;
  for (Voice& v : voices_)
    if (v.id == h.id) return &v;
  return nullptr;
}

const AudioSystem::Voice* AudioSystem::Find(AudioHandle h) const {
  return const_cast<AudioSystem*>(this)->Find(h);
}

void AudioSystem::End(Voice& v, VoiceEnd how) {
  const uint32_t id = v.id;
  v = Voice{};
  backend_->Ended(id, how);
}

// Picks by loudness only when the table is full. Say the quietest one-shot is at 0.3 and a loop at
// 0.1: a new sound at 0.5 drops the one-shot, and one at 0.2 is refused although it is louder than
// the loop. A tie is refused too.
AudioSystem::Voice* AudioSystem::FreeVoiceFor(float loudness, bool& refused) {
  refused = false;
  Voice* quietestShot = nullptr;
  Voice* quietestLoop = nullptr;
  for (Voice& v : voices_) {
    if (v.id == 0) return &v;
    const float l = v.volume * v.spatial.gain;
    Voice*& q = v.loop ? quietestLoop : quietestShot;
    if (!q || l < q->volume * q->spatial.gain) q = &v;
  }
  Voice* victim = quietestShot ? quietestShot : quietestLoop;
  if (!(loudness > victim->volume * victim->spatial.gain)) {
    refused = true;
    return nullptr;
  }
  End(*victim, VoiceEnd::Dropped);
  return victim;
}

AudioHandle AudioSystem::Play(const AudioClip* clip, const PlayParams& p) {
  if (!clip || clip->samples().empty()) return {};
  if (!p.loop && !effectsOn_) return {};
  SpatialGain spatial;
  if (p.positional) {
    spatial = Spatialize(Listener(), p.position, falloff);
    // A loop out of range keeps its voice: its owner may drive back into earshot.
    if (spatial.gain <= 0.f && !p.loop) {
      backend_->Refused(*clip, VoiceRefusal::OutOfRange);
      return {};
    }
  }
  const float volume = ClampVolume(p.volume);
  bool refused = false;
  Voice* v = FreeVoiceFor(volume * spatial.gain, refused);
  if (!v) {
    backend_->Refused(*clip, VoiceRefusal::VoiceCap);
    return {};
  }
  v->id = NextId();
  v->clip = clip;
  v->volume = volume;
  v->pitch = ClampPitch(p.pitch);
  v->loop = p.loop;
  v->positional = p.positional;
  v->position = p.position;
  // An owner that has been destroyed reads as null, just like one never given; this flag tells the
  // two apart at the end of the frame.
  v->owned = p.owner != nullptr;
  v->owner = p.owner;
  v->age = 0.f;
  v->spatial = spatial;
  VoiceStart s;
  s.id = v->id;
  s.clip = clip;
  s.time = Time::unscaledTime();
  s.volume = v->volume;
  s.gain = spatial.gain;
  s.pan = spatial.pan;
  s.pitch = v->pitch;
  s.loop = v->loop;
  backend_->Started(s);
  return {v->id};
}

void AudioSystem::Stop(AudioHandle h) {
  if (Voice* v = Find(h)) End(*v, VoiceEnd::Stopped);
}

bool AudioSystem::IsPlaying(AudioHandle h) const { return Find(h) != nullptr; }

void AudioSystem::SetVolume(AudioHandle h, float volume) {
  if (Voice* v = Find(h)) v->volume = ClampVolume(volume);
}

void AudioSystem::SetPitch(AudioHandle h, float pitch) {
  if (Voice* v = Find(h)) v->pitch = ClampPitch(pitch);
}

void AudioSystem::SetPosition(AudioHandle h, Vector3 position) {
  if (Voice* v = Find(h)) v->position = position;
}

void AudioSystem::PlayMusic(const AudioClip* clip, float fadeSeconds, float volume) {
  // A fade of 2 seconds gives 0.5 per second. Zero, negative or NaN gives a rate so high that the
  // next frame of ordinary length completes the fade.
  const float rate = fadeSeconds > 0.f ? 1.f / fadeSeconds : 1e9f;
  MusicVoice* keep = nullptr;
  for (MusicVoice& m : music_) {
    // A track still fading out is turned round from its present level, with no second copy and no
    // jump back to silence.
    if (m.id != 0 && m.clip == clip && clip) {
      keep = &m;
      m.target = 1.f;
      m.rate = rate;
      m.volume = ClampVolume(volume);
    }
  }
  for (MusicVoice& m : music_) {
    if (&m == keep || m.id == 0) continue;
    m.target = 0.f;
    m.rate = rate;
  }
  if (keep || !clip || clip->samples().empty()) return;
  // The fresh track takes a free voice, else the quieter of the two (the one further into its fade-out).
  MusicVoice* slot = music_[0].id == 0 ? &music_[0] : music_[1].id == 0 ? &music_[1]
                     : (music_[0].level <= music_[1].level ? &music_[0] : &music_[1]);
  if (slot->id != 0) backend_->Ended(slot->id, VoiceEnd::Dropped);
  *slot = MusicVoice{NextId(), clip, 0.f, 1.f, rate, ClampVolume(volume)};
  VoiceStart s;
  s.id = slot->id;
  s.clip = clip;
  s.time = Time::unscaledTime();
  s.volume = slot->volume;
  s.loop = true;
  s.bus = AudioBus::Music;
  backend_->Started(s);
}

const AudioClip* AudioSystem::music() const {
  // PlayMusic leaves at most one voice with a target above 0, so a track on its way out no longer
  // counts even while it is heard.
  for (const MusicVoice& m : music_)
    if (m.id != 0 && m.target > 0.f) return m.clip;
  return nullptr;
}

int AudioSystem::activeVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void AudioSystem::OnEndOfFrame() {
  const float dt = Time::unscaledDeltaTime();
  const AudioListener listener = Listener();
  for (Voice& v : voices_) {
    if (v.id == 0) continue;
    if (v.owned && !v.owner) {
      End(v, VoiceEnd::Stopped);
      continue;
    }
    if (!v.loop) {
      // Scaled by pitch, so a 2-second clip at pitch 2 ends after 1 second, and a pitch changed
      // midway counts from that frame on.
      v.age += dt * v.pitch;
      if (v.age >= v.clip->length()) {
        End(v, VoiceEnd::Finished);
        continue;
      }
    }
    if (v.positional) v.spatial = Spatialize(listener, v.position, falloff);
  }
  for (MusicVoice& m : music_) {
    if (m.id == 0) continue;
    const float step = m.rate * dt;
    m.level = m.level < m.target ? std::min(m.target, m.level + step) : std::max(m.target, m.level - step);
    // The target is tested as well because a new track also sits at level 0 until a frame with
    // elapsed time has raised it.
    if (m.level <= 0.f && m.target <= 0.f) {
      backend_->Ended(m.id, VoiceEnd::Finished);
      m = MusicVoice{};
    }
  }
  Submit();
}

void AudioSystem::Submit() {
  size_t n = 0;
  for (const Voice& v : voices_) {
    if (v.id == 0) continue;
    const StereoGains g = PanGains(v.spatial.pan, effectsOn_ ? v.volume * v.spatial.gain : 0.f);
    submit_[n++] = VoiceState{v.id, v.clip, g.left, g.right, v.pitch, v.loop, AudioBus::Effects};
  }
  for (const MusicVoice& m : music_) {
    if (m.id == 0) continue;
    // Music is not placed: both sides at the level, so the centre of a stereo field is not 3 dB down.
    const float g = musicOn_ ? m.volume * m.level : 0.f;
    submit_[n++] = VoiceState{m.id, m.clip, g, g, 1.f, true, AudioBus::Music};
  }
  // The span looks into submit_, which the next frame overwrites, so a back end must copy what it
  // wants to keep.
  backend_->Submit(std::span<const VoiceState>(submit_.data(), n));
}

// ---- the game's entry points

AudioHandle Audio::Play(const AudioClip* clip, Vector3 position, float volume, float pitch) {
  AudioSystem* s = AudioSystem::Current();
  if (!s) return {};
  PlayParams p;
  p.volume = volume;
  p.pitch = pitch;
  p.positional = true;
  p.position = position;
  return s->Play(clip, p);
}

AudioHandle Audio::PlayUi(const AudioClip* clip, float volume, float pitch) {
  AudioSystem* s = AudioSystem::Current();
  if (!s) return {};
  PlayParams p;
  p.volume = volume;
  p.pitch = pitch;
  return s->Play(clip, p);
}

AudioHandle Audio::PlayLoop(const AudioClip* clip, Object& owner, Vector3 position, float volume, float pitch) {
  AudioSystem* s = AudioSystem::Current();
  if (!s) return {};
  PlayParams p;
  p.volume = volume;
  p.pitch = pitch;
  p.loop = true;
  p.positional = true;
  p.position = position;
  // The owner decides only when the loop ends. Its place is not read; the caller moves the sound
  // with SetPosition.
  p.owner = &owner;
  return s->Play(clip, p);
}

void Audio::Stop(AudioHandle h) {
  if (AudioSystem* s = AudioSystem::Current()) s->Stop(h);
}
void Audio::SetVolume(AudioHandle h, float volume) {
  if (AudioSystem* s = AudioSystem::Current()) s->SetVolume(h, volume);
}
void Audio::SetPitch(AudioHandle h, float pitch) {
  if (AudioSystem* s = AudioSystem::Current()) s->SetPitch(h, pitch);
}
void Audio::SetPosition(AudioHandle h, Vector3 position) {
  if (AudioSystem* s = AudioSystem::Current()) s->SetPosition(h, position);
}
void Audio::PlayMusic(const AudioClip* clip, float fadeSeconds, float volume) {
  if (AudioSystem* s = AudioSystem::Current()) s->PlayMusic(clip, fadeSeconds, volume);
}
void Audio::SetEffectsOn(bool on) {
  if (AudioSystem* s = AudioSystem::Current()) s->SetEffectsOn(on);
}
void Audio::SetMusicOn(bool on) {
  if (AudioSystem* s = AudioSystem::Current()) s->SetMusicOn(on);
}

// ---- recording

RecordingAudio::RecordingAudio() {
  ring_.reserve(kKept);
  last_.reserve(AudioSystem::kMaxVoices + 2);
}

void RecordingAudio::Started(const VoiceStart& s) {
  // While the ring fills, next_ equals its size; start number 4096 wraps it to 0, and number 4097
  // then replaces the oldest entry and leaves next_ at 1.
  if (ring_.size() < kKept)
    ring_.push_back(s);
  else
    ring_[next_] = s;
  next_ = (next_ + 1) % kKept;
  ++totalStarts_;
  ++perClip_[s.clip];
}

void RecordingAudio::Refused(const AudioClip&, VoiceRefusal why) { ++refused_[static_cast<size_t>(why)]; }
void RecordingAudio::Ended(uint32_t, VoiceEnd how) { ++ended_[static_cast<size_t>(how)]; }

void RecordingAudio::Submit(std::span<const VoiceState> voices) {
  lastEffects_ = static_cast<int>(
      std::count_if(voices.begin(), voices.end(), [](const VoiceState& v) { return v.bus == AudioBus::Effects; }));
  maxEffects_ = std::max(maxEffects_, lastEffects_);
  last_.assign(voices.begin(), voices.end());
}

std::vector<VoiceStart> RecordingAudio::starts() const {
  if (ring_.size() < kKept) return ring_;
  // In a full ring next_ is the oldest entry: at 1, slots 1 to 4095 come first, then slot 0.
  std::vector<VoiceStart> out(ring_.begin() + static_cast<std::ptrdiff_t>(next_), ring_.end());
  out.insert(out.end(), ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(next_));
  return out;
}

int RecordingAudio::startCount(const AudioClip* clip) const {
  auto it = perClip_.find(clip);
  return it == perClip_.end() ? 0 : it->second;
}

void RecordingAudio::Clear() {
  ring_.clear();
  // Must go back to 0 with the ring, as Started appends at the end while it fills and counts on
  // the two agreeing.
  next_ = 0;
  totalStarts_ = 0;
  perClip_.clear();
  std::fill(std::begin(refused_), std::end(refused_), 0);
  std::fill(std::begin(ended_), std::end(ended_), 0);
  maxEffects_ = lastEffects_ = 0;
  last_.clear();
}

}  // namespace ih
