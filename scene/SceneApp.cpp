#include "scene/SceneApp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "gfx/D3dxMath.h"
#include "media/BufferPool.h"
#include "media/DeviceResources.h"
#include "media/MediaArchive.h"
#include "media/TextureTable.h"
#include "platform/Resources.h"
#include "scene/ArchiveAssets.h"
#include "scene/ScreenQuad.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsDefaults.h"
#include "world/VectorMath.h"

namespace scene {

namespace {

using gfx::RenderState;
using gfx::TextureStageState;

constexpr int kWorldArchive = 453;
constexpr int kMusicResource = 468;
// The five effects in the order of ambientSounds, then the three loops in the order of loopSounds.
constexpr std::array<int, 5> kEffectSounds{475, 476, 477, 478, 479};
struct SoundResource {
  const char* type;
  int id;
};
constexpr std::array<SoundResource, 3> kLoopSounds{{{"SOUND", 485}, {"WAVE", 483}, {"WAVE", 482}}};
constexpr gfx::Color kClearColour = 0xFF0000FFu;
constexpr uint32_t kAlphaReference = 48;
constexpr float kNear = 0.05f, kFar = 300.0f;
constexpr float kSunYaw = 225, kSunPitch = 20;

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

void StageColour(gfx::Device* d, uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2) {
  d->SetTextureStageState(stage, TextureStageState::ColorOp, op);
  d->SetTextureStageState(stage, TextureStageState::ColorArg1, arg1);
  d->SetTextureStageState(stage, TextureStageState::ColorArg2, arg2);
}

void StageAlpha(gfx::Device* d, uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2) {
  d->SetTextureStageState(stage, TextureStageState::AlphaOp, op);
  d->SetTextureStageState(stage, TextureStageState::AlphaArg1, arg1);
  d->SetTextureStageState(stage, TextureStageState::AlphaArg2, arg2);
}

using gfx::TextureArg;
using gfx::TextureOp;

}  // namespace

// Made at the first call, not before main: its constructor reads the default settings from the
// resources, which main hands to the platform layer first.
SceneApp& Application() {
  static SceneApp theApp;
  return theApp;
}

SceneApp::SceneApp(platform::MessageBoxSink& boxes) : app::ScreenSaverApp(boxes) {
  director.tracks = &tracks;
  director.objectMap = &objectMap;
  director.random = &random;
  director.cuts = this;
  objectMap.tracks = &tracks;
  patchGrid.terrain = &terrain;
}

void SceneApp::SetDefaults() {
  overlayColor = {255, 255, 255};
  glyphHeight = 0.06375f;
  glyphWidth = 0.047f;
  glyphAdvance = 0.79f;
  clockX = 0.69f;
  clockY = 0.92f;
  fpsX = 0.01f;
  fpsY = 0.01f;
  effectsAvailable = 1;
  logEnabled = false;
  useMoreGrass = settings::UseMoreGrassDefault;
}

void SceneApp::ReadExtraSettings() {
  platform::RegistryKey key;
  if (key.Create(registryPath, settings::kSettingsKey, platform::RegAccess::Read) == platform::kRegSuccess) {
    settings::ReadFlag(key, "UseMoreGrass", &useMoreGrass);
    key.Close();
  }
  // A switch lasts for its run; the dialog (which saves what it shows) reads the stored value.
  if (runMode != app::RunMode::Config && overrides.moreGrass) useMoreGrass = *overrides.moreGrass;
}

void SceneApp::WriteExtraSettings() {
  platform::RegistryKey key;
  if (key.Create(registryPath, settings::kSettingsKey, platform::RegAccess::Write) != platform::kRegSuccess) return;
  settings::WriteFlag(key, "UseMoreGrass", useMoreGrass);
  key.Flush();
  key.Close();
}

void SceneApp::ResetExtraSettings() { useMoreGrass = settings::UseMoreGrassDefault; }

void SceneApp::InitExtraDialogControls(settings::DialogControls& dialog) {
  dialog.Check(settings::idc::MoreGrass, useMoreGrass);
}

intptr_t SceneApp::ExtraDialogProc(settings::DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == settings::wm::Command && settings::LowWord(wParam) == settings::idc::MoreGrass) {
    useMoreGrass = !useMoreGrass;
    dialog.Check(settings::idc::MoreGrass, useMoreGrass);
  }
  return 0;
}

gfx::HResult SceneApp::SetupDeviceState(gfx::Device* d) {
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
  d->SetTextureStageState(1, TextureStageState::TexCoordIndex, 0);

  // Fog is never switched on; the range is set so that the state is complete.
  d->SetRenderState(RenderState::FogStart, FloatBits(0.0f));
  d->SetRenderState(RenderState::FogEnd, FloatBits(2200.0f));
  d->SetRenderState(RenderState::FogVertexMode, gfx::FogMode::None);
  d->SetRenderState(RenderState::FogTableMode, gfx::FogMode::Linear);
  d->SetRenderState(RenderState::FogColor, 0xFFA0A0A0u);

  StageColour(d, 0, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse);
  StageAlpha(d, 0, TextureOp::SelectArg1, TextureArg::Diffuse, TextureArg::Current);
  StageColour(d, 1, TextureOp::Modulate, TextureArg::Texture, TextureArg::Current);
  d->SetTextureStageState(1, TextureStageState::AlphaOp, TextureOp::Disable);

  d->SetRenderState(RenderState::AlphaRef, kAlphaReference);
  d->SetRenderState(RenderState::AlphaFunc, gfx::Cmp::GreaterEqual);

  for (uint32_t stage = 0; stage < 2; ++stage) {
    d->SetTextureStageState(stage, TextureStageState::MinFilter, gfx::TextureFilter::Linear);
    d->SetTextureStageState(stage, TextureStageState::MipFilter, gfx::TextureFilter::Linear);
    d->SetTextureStageState(stage, TextureStageState::MagFilter, gfx::TextureFilter::Linear);
    d->SetTextureStageState(stage, TextureStageState::AddressU, gfx::TextureAddress::Wrap);
    d->SetTextureStageState(stage, TextureStageState::AddressV, gfx::TextureAddress::Wrap);
  }

  d->SetRenderState(RenderState::DitherEnable, gfx::kTrue);
  d->SetRenderState(RenderState::SpecularEnable, gfx::kFalse);
  d->SetRenderState(RenderState::NormalizeNormals, gfx::kTrue);
  d->SetRenderState(RenderState::ShadeMode, gfx::Shade::Gouraud);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
  d->SetRenderState(RenderState::Lighting, gfx::kFalse);

  gfx::Material material;
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {0.85f, 0.85f, 0.85f, 1};
  material.Specular = {0.8f, 0.8f, 0.8f, 1};
  material.Emissive = {0, 0, 0, 0};
  material.Power = 25;
  d->SetMaterial(&material);

  gfx::Light light;
  light.Type = gfx::LightType::Directional;
  light.Diffuse = {0.85f, 0.85f, 0.55f, 0};
  light.Specular = {0.9f, 0.9f, 0.9f, 0};
  light.Ambient = {0.65f, 0.65f, 0.55f, 0};
  light.Range = 250;
  light.Attenuation0 = 0.5f;
  light.Attenuation1 = 0.01f;
  light.Attenuation2 = 0.0001f;
  // From the sun toward the scene.
  const float yaw = kSunYaw * world::kRadiansPerDegree, pitch = kSunPitch * world::kRadiansPerDegree;
  light.Direction = {-std::cos(yaw) * std::cos(pitch), -std::sin(pitch), -std::sin(yaw) * std::cos(pitch)};
  d->SetLight(0, &light);
  d->LightEnable(0, 1);
  d->SetRenderState(RenderState::Lighting, gfx::kTrue);

  gfx::Matrix identity;
  d->SetTransform(gfx::TransformState::World, &identity);

  // w = z + 1: points are projected as if seen from one unit behind the eye, so depth stays below 1
  // far beyond the far distance and the sky box and the whole terrain stay in view.
  gfx::Matrix projection;
  projection._11 = 1 / std::tan(0.9424778f / 2);
  projection._22 = 1 / std::tan(0.7679449f / 2);
  projection._33 = kFar / (kFar - kNear);
  projection._34 = 1;
  projection._43 = -kNear * kFar / (kFar - kNear);
  projection._44 = 1;
  d->SetTransform(gfx::TransformState::Projection, &projection);

  for (uint32_t stage = 0; stage < 4; ++stage) {
    d->SetTextureStageState(stage, TextureStageState::MinFilter, gfx::TextureFilter::Linear);
    d->SetTextureStageState(stage, TextureStageState::MagFilter, gfx::TextureFilter::Linear);
  }
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
  d->SetRenderState(RenderState::Lighting, gfx::kFalse);
  // A frame draws the sky and the sun before it sets an ambient light or stage 0's alpha of its own,
  // so they show what the previous frame left: white ambient light and alpha = texture x diffuse.
  // The first frame after the set-up must start from the same, or its sky comes out dim and yellow
  // and the sun's glow a solid white square.
  d->SetRenderState(RenderState::Ambient, 0xFFFFFFFFu);
  StageAlpha(d, 0, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse);
  return gfx::S_OK;
}

gfx::HResult SceneApp::LoadSceneData(gfx::Device* d) {
  // The full-viewport quad of the light shafts; without it nothing else is loaded.
  pools.buffers.CreatePoolVertexBuffer(screenQuad, media::kFvfScreen, 4);
  if (!FillStillQuad(pools, screenQuad)) return gfx::E_FAIL;

  // The sun mask's surfaces.
  sunMaskDepth = pools.textures.CreateRenderTexture(256, 256, media::kDepthSurface, false).index;
  sunMaskTarget = pools.textures.CreateRenderTexture(256, 256, media::kRenderTexture, false).index;
  gfx::Viewport frame;
  d->GetViewport(&frame);
  // The mask's own size (but never larger than the frame): every pass is the mask enlarged, so a
  // finer sum only interpolates the same 256 x 256 texels, at several times the fill.
  const auto sumSide = [](uint32_t side) { return int(std::min(side, 256u)); };
  shaftTarget =
      pools.textures.CreateRenderTexture(sumSide(frame.Width), sumSide(frame.Height), media::kRenderTexture, false)
          .index;

  // Random numbers and the ambient timer.
  random.Seed(clock->SeedTime());
  timers.Reset();

  media::LoadResourceBlob(*resources, &worldArchive, kWorldArchive);
  // Input is answered between assets; once the saver is to end, the rest of them count as missing.
  ArchiveAssets assets(&worldArchive, pools.textures, this);
  std::vector<uint8_t> file;

  // Camera and creature tracks.
  if (assets.Extract("Data/Cam_Tracks.evd", &file)) {
    tracks.LoadTracks(file);
    tracks.StartSegment(0, 0);
  }

  // The river.
  if (assets.Extract("Data/Road.erd", &file)) {
    river.CreateShader(d, assets);
    river.Load(d, assets, file);
  }

  // Terrain.
  if (assets.Extract("Data/Land.eld", &file)) {
    terrain.LoadTerrain(file);
    terrain.LoadTerrainTextures(assets);
    terrain.CreateBuffers(pools);
  }

  // The shadow pass over the terrain, also without terrain.
  patchGrid.terrain = &terrain;
  patchGrid.BuildPatches(d, pools);

  // Grass, also without patches (its cells then stay empty).
  if (assets.Extract("Data/grass.egr", &file)) grass.LoadGrassPatches(file);
  grass.BuildGrass(d, pools, terrain, random, useMoreGrass, assets);

  // Placed objects and their models.
  objectMap.tracks = &tracks;
  if (assets.Extract("Data/Map.emp", &file)) objectMap.LoadObjectMap(file, assets);
  objectMap.CreateBuffers(pools);

  // The sun.
  sun.CreateSunQuad(d, pools);
  sun.LoadSunTextures(assets);
  sun.yaw = kSunYaw;
  sun.pitch = kSunPitch;
  sun.distance = 100;
  assets.FinishTextures();
  log.Write("Sun Loaded.");

  // The sky box.
  if (assets.Extract("Data/SkyBox.esb", &file)) {
    skyBox.BuildSkyBox(d, pools);
    skyBox.LoadSkyBox(file);
    skyBox.LoadSkyTextures(assets);
  }
  assets.FinishTextures();
  log.Write("SkyBox Loaded.");

  // The camera at the start of the current track.
  tracks.StartSegment(tracks.track, 0);
  director.cameraYaw = tracks.yaw;
  director.cameraPitch = tracks.pitch;
  director.cameraEye = tracks.position;

  // Smoke and the cut transition.
  smoke.InitSmoke(d, pools);
  transition.InitTransition(d, pools, enumeration.selectedFormat, enumeration.selectedDepthFormat);
  transition.rising = false;
  transition.speed = 30;
  transition.alpha = 0;

  // The followers and the first shot. Without any shot the camera looks over the valley from
  // above its centre.
  if (terrain.loaded()) {
    director.cameraEye = {0, terrain.GetTerrainHeight(0, 0, 0) + 60, 0};
    director.cameraPitch = -10;
  }
  director.StartUp();

  // Textures of the grass, the smoke and the shadow pass.
  grass.texture = assets.LoadTexture("Texture\\", "grass5.tga");
  smoke.texture = assets.LoadTexture("Texture\\", "smoke.tga");
  patchGrid.texture = assets.LoadTexture("Texture\\", "Shadow.jpg");

  assets.FinishTextures();
  log.Write("Textures was Loaded.");
  log.Write("");
  return gfx::S_OK;
}

gfx::HResult SceneApp::ShutdownScene() {
  transition.Release();
  return gfx::S_OK;
}

void SceneApp::InitSound() {
  if (settings.Music != 0 || settings.SFX != 0) {
    sound.masterVolume = uint8_t(std::clamp(settings.MusicVolume, 0, 100));
    sound.Start(mainWindow);
    sound.SetStreamVolume(100);
    sound.SetSampleVolume(100);
  }
  if (settings.Music != 0) {
    const std::span<const uint8_t> music = resources->Find("SOUND", kMusicResource);
    if (!music.empty()) musicStream = sound.LoadStreamFromMemory(music.data(), uint32_t(music.size()), 0);
    sound.PlayStream(musicStream, true);
  }
  if (settings.SFX != 0) {
    for (size_t i = 0; i < kEffectSounds.size(); ++i) {
      const std::span<const uint8_t> bytes = resources->Find("WAVE", kEffectSounds[i]);
      if (!bytes.empty()) ambientSounds[i] = sound.LoadSampleFromMemory(bytes.data(), uint32_t(bytes.size()), 0);
    }
    for (size_t i = 0; i < kLoopSounds.size(); ++i) {
      const std::span<const uint8_t> bytes = resources->Find(kLoopSounds[i].type, kLoopSounds[i].id);
      if (bytes.empty()) continue;
      loopSounds[i] = sound.LoadSampleFromMemory(bytes.data(), uint32_t(bytes.size()), 0);
      sound.PlaySample(loopSounds[i], true);
    }
  }
  log.Write("SoundSys Init Comlete.");
}

void SceneApp::StopSound() {
  if (settings.Music != 0 || settings.SFX != 0) sound.Terminate();
}

void SceneApp::PlayAmbientEffect(const AmbientEffect& effect) {
  const int index = ambientSounds[size_t(effect.slot)];
  sound.PlaySample(index, false);
  sound.SetSampleAttributes(index, -1, effect.volume, effect.pan);
}

void SceneApp::CutToNextShot() {
  // The snapshot's own passes are not the frame's: it is told as one.
  FramePassObserver* observer = passObserver;
  passObserver = nullptr;
  CaptureTransitionFrame(device);
  passObserver = observer;
  PassDone(FramePass::Capture);
  transition.StartTransition();
}

gfx::HResult SceneApp::UpdateFrame(gfx::Device* d, float elapsedMs) {
  // A lost device is neither advanced nor drawn; once it can be reset, the next frame measures
  // its time from now.
  const gfx::HResult level = d->TestCooperativeLevel();
  if (level == gfx::D3DERR_DEVICELOST) return gfx::S_OK;
  if (level == gfx::D3DERR_DEVICENOTRESET) {
    lastFrameTime = clock->TimeGetTime();
    return level;
  }
  if (gfx::Failed(level)) return level;

  // The frame's time in scene units, tenths of a second.
  const float dt = elapsedMs * kMillisecondsToUnits;

  // Ambient effects.
  AmbientEffect effect;
  if (timers.AdvanceAmbient(dt, random, &effect)) PlayAmbientEffect(effect);

  // The cut's fade; it holds for the first 0.2 s after an ambient effect starts.
  if (timers.ambientTimer > 2.0f && !transition.rising && transition.alpha > 0) transition.UpdateTransition(dt);

  // Creatures and animation.
  objectMap.UpdateObjects(dt);

  // The river's flow.
  river.Update(pools);

  // The vertex shaders' clock (river and grass).
  timers.AdvanceShaderTime(dt);

  // Smoke from the chimney.
  if (timers.AdvanceSmokeSpawn(dt)) {
    float r[7];
    for (float& v : r) v = random.Unit();
    smoke.SpawnSmoke(kChimney, {(r[6] - 0.5f) * 0.5f, 1.0f, (r[5] - 0.5f) * 0.5f}, 1.0f, 3 + 6 * r[4],
                     14.5f + 12 * r[3], 55 + 32 * r[2], 255 * r[1], 35 * r[0]);
  }
  smoke.UpdateSmoke(dt);

  // Camera.
  const world::Matrix view = director.UpdateCamera(dt);
  d->SetTransform(gfx::TransformState::View, &view);

  // The frustum the frame's culling uses.
  world::Matrix projection;
  d->GetTransform(gfx::TransformState::Projection, &projection);
  frustum = world::ComputeFrustum(view, projection);
  return gfx::S_OK;
}

gfx::HResult SceneApp::RenderFrame(gfx::Device* d) {
  d->BeginScene();
  d->Clear(0, nullptr, gfx::Clear::Target | gfx::Clear::ZBuffer, kClearColour, 1.0f, 0);
  DrawWorld(d);
  gfx::Viewport viewport;
  d->GetViewport(&viewport);
  if (sunVisible) {
    DrawSunMask(d);
    PassDone(FramePass::SunMask);
    DrawLightShafts(d, viewport);
    PassDone(FramePass::Shafts);
  }
  if (transition.alpha > 0) {
    d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
    transition.DrawTransition(d, pools);
    PassDone(FramePass::Transition);
  }
  DrawOverlays(d);
  PassDone(FramePass::Overlays);
  d->EndScene();
  d->Present(nullptr, nullptr, nullptr, nullptr);
  PassDone(FramePass::Present);
  return gfx::S_OK;
}

void SceneApp::DrawWorld(gfx::Device* d) {
  // Each pass sets only what differs from the one before it; every object also sets its own states
  // and leaves source blend SRCALPHA, destination ONE behind it.

  // Sky: lit, no depth test, no fog, opaque.
  d->SetRenderState(RenderState::Lighting, gfx::kTrue);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
  d->SetRenderState(RenderState::FogEnable, gfx::kFalse);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  // The terrain covers the sky and the sun's glow wherever it lies, opaque, whatever was under it:
  // drawn after the terrain and its shadow, under the states they had in their own place and only
  // where the depth buffer still holds the clear value, the sky and the sun come out the same and
  // cost nothing under the ground. Without a depth surface they go first.
  gfx::Surface* depth = nullptr;
  d->GetDepthStencilSurface(&depth);
  const bool skyLast = depth != nullptr && skyAfterTerrain;
  gfx::SafeRelease(depth);
  if (skyLast) {
    skyStates.Capture(d);
  } else {
    DrawSkyAndSun(d);
  }
  // What the sun leaves for the terrain.
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);

  // The river's shader constants, taken from this frame's camera.
  const float c0[4] = {0, 0.5f, 1, 2};
  const float c1[4] = {timers.shaderTime, 0, 0, 0};
  d->SetVertexShaderConstant(0, c0, 1);
  d->SetVertexShaderConstant(1, c1, 1);
  gfx::Matrix view, projection, viewProjection, transposed;
  d->GetTransform(gfx::TransformState::View, &view);
  d->GetTransform(gfx::TransformState::Projection, &projection);
  gfx::MatrixMultiply(&viewProjection, &view, &projection);
  gfx::MatrixTranspose(&transposed, &viewProjection);
  d->SetVertexShaderConstant(4, &transposed, 4);

  // Opaque terrain and its shadow: lit (still, from the sky), depth tested, no alpha test, dim
  // ambient light.
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
  StageColour(d, 0, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse);
  StageAlpha(d, 0, TextureOp::SelectArg1, TextureArg::Diffuse, TextureArg::Current);
  d->SetRenderState(RenderState::AlphaTestEnable, gfx::kFalse);
  d->SetRenderState(RenderState::AlphaRef, kAlphaReference);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
  d->SetRenderState(RenderState::Ambient, 0xFF191919u);
  terrain.DrawTerrain(d, pools, &frustum);
  PassDone(FramePass::Terrain);
  patchGrid.DrawPatches(d, pools, frustum);
  PassDone(FramePass::Shadow);

  if (skyLast) {
    terrainStates.Capture(d);
    skyStates.Restore(d);
    gfx::Viewport viewport, farthest;
    d->GetViewport(&viewport);
    farthest = viewport;
    farthest.MinZ = farthest.MaxZ = 1.0f;
    d->SetViewport(&farthest);
    d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
    d->SetRenderState(RenderState::ZFunc, gfx::Cmp::LessEqual);
    d->SetRenderState(RenderState::ZWriteEnable, gfx::kFalse);
    DrawSkyAndSun(d);
    d->SetViewport(&viewport);
    terrainStates.Restore(d);
  }

  // Placed objects: as the terrain, with a second texture on stage 1 from the models' second set of
  // coordinates (stage 1 keeps the set-up's texture x current, and no texture between models).
  d->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
  objectMap.DrawObjects(d, pools, frustum);
  PassDone(FramePass::Objects);

  // River: brighter ambient light, depth writes on again (the terrain, where there is one, has
  // switched them on already).
  d->SetRenderState(RenderState::Ambient, 0xFF4B4B4Bu);
  d->SetRenderState(RenderState::ZWriteEnable, gfx::kTrue);
  river.Draw(d, pools);
  PassDone(FramePass::River);

  // Smoke: blended, unlit.
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  d->SetRenderState(RenderState::Lighting, gfx::kFalse);
  smoke.DrawSmoke(d, pools, director.cameraYaw, director.cameraPitch);
  PassDone(FramePass::Smoke);

  // Grass: alpha tested and blended, unlit; it sets all of that itself.
  grass.DrawGrass(d, pools, frustum, timers.shaderTime);
  PassDone(FramePass::Grass);

  // What the passes after the world, and the next frame's sky and sun, start from: white ambient
  // light, no blending (stage 0's alpha is texture x diffuse, as the grass leaves it).
  d->SetRenderState(RenderState::Ambient, 0xFFFFFFFFu);
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
}

void SceneApp::DrawSkyAndSun(gfx::Device* d) {
  skyBox.DrawSkyBox(d, pools, 0);
  PassDone(FramePass::Sky);

  // Sun: its glow added to the sky; this decides whether the shafts are drawn.
  d->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
  sun.DrawSun(d, pools, 1.0f);
  sunVisible = sun.visible;
  PassDone(FramePass::Sun);
}

void SceneApp::CaptureTransitionFrame(gfx::Device* d) {
  if (!transition.ready || d == nullptr) return;
  gfx::Surface* level = nullptr;
  if (gfx::Failed(transition.texture->GetSurfaceLevel(0, &level))) return;
  d->BeginScene();
  gfx::Surface* oldTarget = nullptr;
  gfx::Surface* oldDepth = nullptr;
  d->GetRenderTarget(&oldTarget);
  d->GetDepthStencilSurface(&oldDepth);
  d->SetRenderTarget(level, transition.depthSurface);
  // The colour is cleared as well: wherever no sky covers the snapshot it shows the clear colour,
  // not the previous cut's picture.
  d->Clear(0, nullptr, gfx::Clear::Target | gfx::Clear::ZBuffer, kClearColour, 1.0f, 0);
  DrawWorld(d);
  if (sunVisible) {
    gfx::Viewport viewport;
    d->GetViewport(&viewport);
    DrawSunMask(d);
    DrawLightShafts(d, viewport);
  }
  d->SetRenderTarget(oldTarget, oldDepth);
  gfx::SafeRelease(oldTarget);
  gfx::SafeRelease(oldDepth);
  gfx::SafeRelease(level);
  d->EndScene();
}

}  // namespace scene
