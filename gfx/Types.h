// Types: the vocabulary of the graphics layer: result codes, formats, states, flags and plain records.
//
// Values follow Direct3D 8's numbering so that the scene code reads like the values it was designed
// with (a format of 21 is A8R8G8B8, render state 27 is alpha blending). The names are ours.
// Enumerations that are only ever passed as a state's value (blend factors, compare functions,
// texture ops, ...) are unscoped enums inside a struct, so they convert to the uint32_t that
// SetRenderState and SetTextureStageState take; enumerations used as field types are enum classes.
//
// X11's headers define None, True and False as macros, which break the names here: include them
// last, and only in .cpp files.
//
// Plain data only: nothing here owns a resource or calls GL. Matrices are row-major and used with
// row vectors (p' = p M), translation in the fourth row.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

// ---------------------------------------------------------------------------------------------------
// Result codes. Negative means failure.
using HResult = int32_t;

// The failure codes below have their top bit set, so the cast to int32_t makes them negative,
// which is what Succeeded and Failed test.
constexpr HResult S_OK = 0;
// Counts as success. Comparing a result with S_OK would wrongly treat it as a failure, so callers
// should use Succeeded or Failed.
constexpr HResult S_FALSE = 1;
constexpr HResult E_FAIL = int32_t(0x80004005u);
constexpr HResult E_NOTIMPL = int32_t(0x80004001u);
constexpr HResult E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HResult E_INVALIDARG = int32_t(0x80070057u);
// Direct3D's own codes share the upper half 0x8876, and the lower half is the error number: 0x0818
// is 2072.
constexpr HResult D3DERR_WRONGTEXTUREFORMAT = int32_t(0x88760818u);
constexpr HResult D3DERR_OUTOFVIDEOMEMORY = int32_t(0x8876017Cu);
// In Direct3D a lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that it now can
// be.
constexpr HResult D3DERR_DEVICELOST = int32_t(0x88760868u);
constexpr HResult D3DERR_DEVICENOTRESET = int32_t(0x88760869u);
constexpr HResult D3DERR_NOTAVAILABLE = int32_t(0x8876086Au);
constexpr HResult D3DERR_INVALIDDEVICE = int32_t(0x88760865u);
constexpr HResult D3DERR_INVALIDCALL = int32_t(0x8876086Cu);
constexpr HResult D3DERR_NOTFOUND = int32_t(0x88760866u);
constexpr HResult D3DERR_MOREDATA = int32_t(0x88760867u);
constexpr HResult D3DERR_DRIVERINTERNALERROR = int32_t(0x88760827u);

constexpr bool Succeeded(HResult hr) { return hr >= 0; }
constexpr bool Failed(HResult hr) { return hr < 0; }

// ---------------------------------------------------------------------------------------------------
// Formats.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  // Each char goes through uint8_t first: where char is signed, a value above 127 would otherwise
  // be sign-extended and fill the higher bytes with ones. 'D', 'X', 'T', '1' gives 0x31545844,
  // which a little-endian machine stores as the text "DXT1".
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// The DXT values are character codes far above the rest, so a Format cannot serve as an index into
// a small table.
enum class Format : uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  // The name lists channels from the top byte down. On a little-endian machine the bytes in memory
  // are therefore B, G, R, A, the order of the 32-bit pixels in TextureImage, which is why
  // FillByLock can copy them unchanged.
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  R3G3B2 = 27,
  A8 = 28,
  A8R3G3B2 = 29,
  X4R4G4B4 = 30,
  L8 = 50,
  A8L8 = 51,
  D16Lockable = 70,
  D32 = 71,
  D15S1 = 73,
  D24S8 = 75,
  D16 = 80,
  D24X8 = 77,
  D24X4S4 = 79,
  Index16 = 101,
  Index32 = 102,
  DXT1 = MakeFourCC('D', 'X', 'T', '1'),
  DXT2 = MakeFourCC('D', 'X', 'T', '2'),
  DXT3 = MakeFourCC('D', 'X', 'T', '3'),
  DXT4 = MakeFourCC('D', 'X', 'T', '4'),
  DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

// Bits per pixel of an uncompressed format; 0 for Unknown and the compressed formats.
constexpr int FormatBits(Format f) {
  // Padding and stencil bits count towards the size: D15S1 is 15 + 1 = 16 and D24X4S4 is 24 + 4 +
  // 4 = 32. An uncompressed format added to the enumeration must be added here too, or it falls
  // into the default and reports 0. Callers that divide by the result or build a pitch from it
  // have to deal with that 0 first.
  switch (f) {
    case Format::A8R8G8B8: case Format::X8R8G8B8: case Format::D32: case Format::D24S8:
    case Format::D24X8: case Format::D24X4S4: case Format::Index32:
      return 32;
    case Format::R8G8B8:
      return 24;
    case Format::R5G6B5: case Format::X1R5G5B5: case Format::A1R5G5B5: case Format::A4R4G4B4:
    case Format::A8R3G3B2: case Format::X4R4G4B4: case Format::A8L8: case Format::D16Lockable:
    case Format::D15S1: case Format::D16: case Format::Index16:
      return 16;
    case Format::R3G3B2: case Format::A8: case Format::L8:
      return 8;
    default:
      return 0;
  }
}
constexpr bool IsDepthFormat(Format f) {
  // The depth formats are listed by name, so a new one has to be added both here and in
  // FormatBits.
  return f == Format::D16Lockable || f == Format::D32 || f == Format::D15S1 || f == Format::D24S8 ||
         f == Format::D16 || f == Format::D24X8 || f == Format::D24X4S4;
}
constexpr bool IsCompressedFormat(Format f) {
  // PrepareTextureImage relies on this to choose between DXT blocks and 32-bit pixels, so a format
  // listed here must also have a block kind in BlocksOf.
  return f == Format::DXT1 || f == Format::DXT2 || f == Format::DXT3 || f == Format::DXT4 ||
         f == Format::DXT5;
}

// ---------------------------------------------------------------------------------------------------
// Device, resource and presentation enumerations.
enum class DeviceType : uint32_t { Hal = 1, Ref = 2, Sw = 3 };

enum class ResourceType : uint32_t {
  Surface = 1, Volume = 2, Texture = 3, VolumeTexture = 4, CubeTexture = 5, VertexBuffer = 6,
  IndexBuffer = 7,
};

// In Direct3D, resources in Default must be released before a device reset and made again
// afterwards, while Managed ones are restored from a system-memory copy.
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

// The value is the number of samples, so a count converts with a cast; 1 has no enumerator, and no
// multisampling is 0.
enum class MultiSampleType : uint32_t {
  None = 0, Samples2 = 2, Samples3 = 3, Samples4 = 4, Samples5 = 5, Samples6 = 6, Samples7 = 7,
  Samples8 = 8, Samples9 = 9, Samples10 = 10, Samples11 = 11, Samples12 = 12, Samples13 = 13,
  Samples14 = 14, Samples15 = 15, Samples16 = 16,
};

// After a present with Discard the back buffer's contents are undefined, so each frame has to draw
// everything it needs.
enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3, CopyVsync = 4 };

// Direct3D draw calls count primitives, not vertices. For n primitives a triangle list reads 3n
// vertices, a strip or fan n + 2, a line list 2n and a line strip n + 1: four triangles take 12
// vertices as a list and 6 as a strip.
enum class PrimitiveType : uint32_t {
  PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6,
};

// Texture stage i has its matrix at 16 + i. World lies far from the others, so a table indexed
// directly by these values needs at least 257 entries.
enum class TransformState : uint32_t {
  View = 2, Projection = 3, Texture0 = 16, Texture1 = 17, Texture2 = 18, Texture3 = 19,
  Texture4 = 20, Texture5 = 21, Texture6 = 22, Texture7 = 23, World = 256,
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

namespace Usage {
// Single bits, to be combined with |.
constexpr uint32_t RenderTarget = 0x1;
constexpr uint32_t DepthStencil = 0x2;
constexpr uint32_t WriteOnly = 0x8;
constexpr uint32_t SoftwareProcessing = 0x10;
constexpr uint32_t DoNotClip = 0x20;
constexpr uint32_t Points = 0x40;
constexpr uint32_t Dynamic = 0x200;
}  // namespace Usage

namespace Lock {
// A lock with no flags, as FillByLock takes, is for plain reading and writing. In Direct3D,
// Discard gives up the old contents, and NoOverwrite promises not to touch data that earlier draws
// may still be using.
constexpr uint32_t ReadOnly = 0x10;
constexpr uint32_t Discard = 0x2000;
constexpr uint32_t NoOverwrite = 0x1000;
constexpr uint32_t NoSysLock = 0x800;
}  // namespace Lock

namespace Clear {
constexpr uint32_t Target = 0x1;
constexpr uint32_t ZBuffer = 0x2;
constexpr uint32_t Stencil = 0x4;
}  // namespace Clear

// Behaviour flags of CreateDevice.
namespace Create {
// Direct3D expects exactly one of the software, hardware and mixed vertex processing flags, and
// accepts PureDevice only together with the hardware one.
constexpr uint32_t FpuPreserve = 0x2;
constexpr uint32_t Multithreaded = 0x4;
constexpr uint32_t PureDevice = 0x10;
constexpr uint32_t SoftwareVertexProcessing = 0x20;
constexpr uint32_t HardwareVertexProcessing = 0x40;
constexpr uint32_t MixedVertexProcessing = 0x80;
}  // namespace Create

namespace PresentInterval {
// Apart from Default these are single bits rather than counts, so three refreshes is 4 and four is
// 8. They match PresentIntervalCaps, which lets a chosen interval be tested against the capability
// word with &.
constexpr uint32_t Default = 0;
constexpr uint32_t One = 1;
constexpr uint32_t Two = 2;
constexpr uint32_t Three = 4;
constexpr uint32_t Four = 8;
constexpr uint32_t Immediate = 0x80000000u;
}  // namespace PresentInterval

constexpr uint32_t kAdapterDefault = 0;
// SetGammaRamp flags.
constexpr uint32_t kGammaNoCalibration = 0;
constexpr uint32_t kGammaCalibrate = 1;

// ---------------------------------------------------------------------------------------------------
// Flexible vertex format bits.
namespace Fvf {
// The bits under PositionMask form one code and are not separate flags. Code 0x006 contains the
// bits of both Xyz and XyzRhw yet means a position with one blend weight, so compare (fvf &
// PositionMask) with a value instead of testing single bits.
constexpr uint32_t Xyz = 0x002;
constexpr uint32_t XyzRhw = 0x004;
constexpr uint32_t PositionMask = 0x00E;
constexpr uint32_t Normal = 0x010;
constexpr uint32_t PSize = 0x020;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t Specular = 0x080;
// Holds a number, not flags: Tex2 is 2 << 8, and Tex3 has the same bits as Tex1 | Tex2.
constexpr uint32_t TexCountMask = 0xF00;
constexpr uint32_t TexCountShift = 8;
constexpr uint32_t Tex0 = 0x000;
constexpr uint32_t Tex1 = 0x100;
constexpr uint32_t Tex2 = 0x200;
constexpr uint32_t Tex3 = 0x300;
constexpr uint32_t Tex4 = 0x400;
// Coordinate size of set i lives in bits 16 + 2i: 0 two floats, 1 three, 2 four, 3 one.
constexpr uint32_t TexCoordSize3(int i) { return 1u << (16 + 2 * i); }
// The index must lie in 0 to 7, since a larger one would shift past the 32 bits. Four floats in
// set 1 give 2 << 18 = 0x80000.
constexpr uint32_t TexCoordSize4(int i) { return 2u << (16 + 2 * i); }
constexpr uint32_t TexCoordSize1(int i) { return 3u << (16 + 2 * i); }
}  // namespace Fvf

// Bytes of one vertex of an FVF code (position, normal, point size, colours, texture sets).
constexpr uint32_t FvfVertexSize(uint32_t fvf) {
  // Adds up the parts the code names. Xyz | Normal | Diffuse | Tex1 is 0x152 and gives 12 + 12 + 4
  // + 8 = 36 bytes.
  uint32_t size = 0;
  // A position is 12 bytes and each blend weight adds a float, so XYZB3 is 12 + 3 * 4 = 24. The
  // default is reached only by code 0, a vertex without a position.
  switch (fvf & Fvf::PositionMask) {
    case Fvf::Xyz: size += 12; break;
    case Fvf::XyzRhw: size += 16; break;
    case 0x006: size += 16; break;  // XYZB1
    case 0x008: size += 20; break;  // XYZB2
    case 0x00A: size += 24; break;  // XYZB3
    case 0x00C: size += 28; break;  // XYZB4
    case 0x00E: size += 32; break;  // XYZB5
    default: break;
  }
  if (fvf & Fvf::Normal) size += 12;
  if (fvf & Fvf::PSize) size += 4;
  if (fvf & Fvf::Diffuse) size += 4;
  if (fvf & Fvf::Specular) size += 4;
  const uint32_t sets = (fvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
  // The count field can hold up to 15, but the size codes have room for eight sets. The limit of 8
  // keeps the shift below 32.
  for (uint32_t i = 0; i < sets && i < 8; ++i) {
    // Code 0 is two floats, so a vertex code that sets no size bits gets ordinary 2D coordinates.
    switch ((fvf >> (16 + 2 * i)) & 3u) {
      case 0: size += 8; break;
      case 1: size += 12; break;
      case 2: size += 16; break;
      default: size += 4; break;
    }
  }
  return size;
}

// ---------------------------------------------------------------------------------------------------
// Render states and their values.
enum class RenderState : uint32_t {
  // The numbers have gaps, so a table indexed by them has entries that belong to no state.
  ZEnable = 7,
  FillMode = 8,
  ShadeMode = 9,
  LinePattern = 10,
  ZWriteEnable = 14,
  AlphaTestEnable = 15,
  LastPixel = 16,
  SrcBlend = 19,
  DestBlend = 20,
  CullMode = 22,
  // Takes a Cmp value, as AlphaFunc and StencilFunc do.
  ZFunc = 23,
  AlphaRef = 24,
  AlphaFunc = 25,
  DitherEnable = 26,
  AlphaBlendEnable = 27,
  FogEnable = 28,
  SpecularEnable = 29,
  ZVisible = 30,
  FogColor = 34,
  FogTableMode = 35,
  // Direct3D passes float states as their bit pattern in the uint32_t: 1.0f is given as
  // 0x3F800000, not as 1. The same holds for FogEnd, FogDensity, the point size and point scale
  // states and TweenFactor.
  FogStart = 36,
  FogEnd = 37,
  FogDensity = 38,
  EdgeAntialias = 40,
  ZBias = 47,
  RangeFogEnable = 48,
  StencilEnable = 52,
  StencilFail = 53,
  StencilZFail = 54,
  StencilPass = 55,
  StencilFunc = 56,
  StencilRef = 57,
  StencilMask = 58,
  StencilWriteMask = 59,
  TextureFactor = 60,
  Wrap0 = 128,
  Wrap1 = 129,
  Clipping = 136,
  Lighting = 137,
  Ambient = 139,
  FogVertexMode = 140,
  ColorVertex = 141,
  LocalViewer = 142,
  NormalizeNormals = 143,
  DiffuseMaterialSource = 145,
  SpecularMaterialSource = 146,
  AmbientMaterialSource = 147,
  EmissiveMaterialSource = 148,
  VertexBlend = 151,
  // A bit mask rather than a switch: bit i turns on clip plane i, so planes 0 and 2 together are
  // 5.
  ClipPlaneEnable = 152,
  SoftwareVertexProcessing = 153,
  PointSize = 154,
  PointSizeMin = 155,
  PointSpriteEnable = 156,
  PointScaleEnable = 157,
  PointScaleA = 158,
  PointScaleB = 159,
  PointScaleC = 160,
  MultiSampleAntialias = 161,
  MultiSampleMask = 162,
  PatchEdgeStyle = 163,
  PatchSegments = 164,
  DebugMonitorToken = 165,
  PointSizeMax = 166,
  IndexedVertexBlendEnable = 167,
  ColorWriteEnable = 168,
  TweenFactor = 170,
  BlendOp = 171,
  PositionOrder = 172,
  NormalOrder = 173,
};
// Render states are numbered below this bound; state tables are sized by it.
constexpr uint32_t kRenderStateCount = 174;

constexpr uint32_t kFalse = 0;
constexpr uint32_t kTrue = 1;

// ZEnable takes one of three values, so code that treats it as a boolean loses the difference
// between True and UseW.
struct ZBuffer { enum : uint32_t { False = 0, True = 1, UseW = 2 }; };
struct Fill { enum : uint32_t { Point = 1, Wireframe = 2, Solid = 3 }; };
struct Shade { enum : uint32_t { Flat = 1, Gouraud = 2, Phong = 3 }; };
// Factors start at 1, so a zeroed state is not a valid factor.
struct Blend {
  enum : uint32_t {
    Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
    InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11, BothSrcAlpha = 12,
    BothInvSrcAlpha = 13,
  };
};
struct BlendOperation { enum : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 }; };
// Names the winding that is dropped, not the one that is kept. Culling is turned off with None,
// which is 1, not 0.
struct Cull { enum : uint32_t { None = 1, Cw = 2, Ccw = 3 }; };
// The value less one is a set of bits: 1 for less, 2 for equal, 4 for greater. LessEqual is 4, and
// 4 - 1 = 3 = less | equal; NotEqual is 6, and 6 - 1 = 5 = less | greater. OpenGL's compare
// constants run in the same order from GL_NEVER.
struct Cmp {
  enum : uint32_t {
    Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7,
    Always = 8,
  };
};
struct FogMode { enum : uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 }; };
struct MaterialSource { enum : uint32_t { Material = 0, Color1 = 1, Color2 = 2 }; };
// The Sat forms stop at the ends of the range while Incr and Decr wrap: with 8 stencil bits, 255
// stays 255 under IncrSat and becomes 0 under Incr.
struct StencilOp {
  enum : uint32_t { Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8 };
};
namespace ColorWrite {
// A mask for the ColorWriteEnable state: 15 writes every channel, 7 leaves the target's alpha as
// it was.
constexpr uint32_t Red = 1, Green = 2, Blue = 4, Alpha = 8;
}

// ---------------------------------------------------------------------------------------------------
// Texture-stage states and their values.
enum class TextureStageState : uint32_t {
  ColorOp = 1,
  ColorArg1 = 2,
  ColorArg2 = 3,
  AlphaOp = 4,
  AlphaArg1 = 5,
  AlphaArg2 = 6,
  // The bump matrix entries, the luminance scale and offset and MipMapLodBias are floats, passed
  // as bit patterns like the float render states.
  BumpEnvMat00 = 7,
  BumpEnvMat01 = 8,
  BumpEnvMat10 = 9,
  BumpEnvMat11 = 10,
  TexCoordIndex = 11,
  AddressU = 13,
  AddressV = 14,
  BorderColor = 15,
  MagFilter = 16,
  MinFilter = 17,
  MipFilter = 18,
  MipMapLodBias = 19,
  MaxMipLevel = 20,
  MaxAnisotropy = 21,
  BumpEnvLScale = 22,
  BumpEnvLOffset = 23,
  TextureTransformFlags = 24,
  AddressW = 25,
  // The third argument, read by the operations that take three inputs, MultiplyAdd and Lerp.
  ColorArg0 = 26,
  AlphaArg0 = 27,
  ResultArg = 28,
};
// One above the highest state, ResultArg at 28. Entries 0 and 12 belong to no state.
constexpr uint32_t kTextureStageStateCount = 29;
constexpr uint32_t kMaxTextureStages = 8;

// A colour operation of Disable ends the chain: that stage and those after it do nothing. The 2x
// and 4x forms scale the product, so 0.5 and 0.8 under Modulate2x give 0.8. AddSigned subtracts a
// half from the sum: 0.75 + 0.5 - 0.5 = 0.75.
struct TextureOp {
  enum : uint32_t {
    Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, Modulate2x = 5, Modulate4x = 6,
    Add = 7, AddSigned = 8, AddSigned2x = 9, Subtract = 10, AddSmooth = 11,
    BlendDiffuseAlpha = 12, BlendTextureAlpha = 13, BlendFactorAlpha = 14,
    BlendTextureAlphaPM = 15, BlendCurrentAlpha = 16, PreModulate = 17,
    ModulateAlphaAddColor = 18, ModulateColorAddAlpha = 19, ModulateInvAlphaAddColor = 20,
    ModulateInvColorAddAlpha = 21, BumpEnvMap = 22, BumpEnvMapLuminance = 23, DotProduct3 = 24,
    MultiplyAdd = 25, Lerp = 26,
  };
};
// The low four bits pick the source and the bits above modify it, so mask with SelectMask before
// comparing. 0x12 is Texture | Complement, one minus the texture's value.
struct TextureArg {
  enum : uint32_t {
    SelectMask = 0x0F, Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4, Temp = 5,
    Complement = 0x10, AlphaReplicate = 0x20,
  };
};
struct TextureAddress { enum : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 }; };
struct TextureFilter {
  enum : uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3, FlatCubic = 4, GaussianCubic = 5 };
};
// Projected is a flag added to a count. Count3 | Projected is 259 and divides the first two
// coordinates by the third, so the count has to be read with that bit masked off.
struct TextureTransform { enum : uint32_t { Disable = 0, Count1 = 1, Count2 = 2, Count3 = 3, Count4 = 4, Projected = 256 }; };
namespace TexCoordIndex {
// The generation mode occupies the upper half of the state's value and the coordinate set index
// the lower: 0x10001 is CameraSpaceNormal with index 1. Split the two before using the index.
constexpr uint32_t PassThru = 0x00000;
constexpr uint32_t CameraSpaceNormal = 0x10000;
constexpr uint32_t CameraSpacePosition = 0x20000;
constexpr uint32_t CameraSpaceReflectionVector = 0x30000;
}  // namespace TexCoordIndex

// ---------------------------------------------------------------------------------------------------
// Capability bits (the ones the program and the emulation look at; numbering as Direct3D's).
namespace DevCaps {
constexpr uint32_t ExecuteSystemMemory = 0x10;
constexpr uint32_t ExecuteVideoMemory = 0x20;
constexpr uint32_t TlVertexSystemMemory = 0x40;
constexpr uint32_t TlVertexVideoMemory = 0x80;
constexpr uint32_t TextureSystemMemory = 0x100;
constexpr uint32_t TextureVideoMemory = 0x200;
constexpr uint32_t DrawPrimTlVertex = 0x400;
constexpr uint32_t CanRenderAfterFlip = 0x800;
constexpr uint32_t TextureNonLocalVidMem = 0x1000;
constexpr uint32_t DrawPrimitives2 = 0x2000;
constexpr uint32_t SeparateTextureMemories = 0x4000;
constexpr uint32_t DrawPrimitives2Ex = 0x8000;
constexpr uint32_t HwTransformAndLight = 0x10000;
constexpr uint32_t CanBltSysToNonLocal = 0x20000;
constexpr uint32_t HwRasterization = 0x80000;
constexpr uint32_t PureDevice = 0x100000;
constexpr uint32_t QuinticRtPatches = 0x200000;
constexpr uint32_t RtPatches = 0x400000;
constexpr uint32_t RtPatchHandleZero = 0x800000;
constexpr uint32_t NPatches = 0x1000000;
}  // namespace DevCaps

namespace Caps2 {
constexpr uint32_t FullscreenGamma = 0x20000;
constexpr uint32_t CanCalibrateGamma = 0x100000;
constexpr uint32_t CanRenderWindowed = 0x80000;
constexpr uint32_t CanManageResource = 0x10000000;
constexpr uint32_t DynamicTextures = 0x20000000;
}  // namespace Caps2

namespace TextureCaps {
constexpr uint32_t Perspective = 0x1;
// Like SquareOnly, this bit states a restriction: when set, texture sides have to be powers of
// two.
constexpr uint32_t Pow2 = 0x2;
constexpr uint32_t Alpha = 0x4;
constexpr uint32_t SquareOnly = 0x20;
constexpr uint32_t TexRepeatNotScaledBySize = 0x40;
constexpr uint32_t AlphaPalette = 0x80;
constexpr uint32_t NonPow2Conditional = 0x100;
constexpr uint32_t Projected = 0x400;
constexpr uint32_t CubeMap = 0x800;
constexpr uint32_t VolumeMap = 0x2000;
constexpr uint32_t MipMap = 0x4000;
constexpr uint32_t MipVolumeMap = 0x8000;
constexpr uint32_t MipCubeMap = 0x10000;
}  // namespace TextureCaps

namespace PrimitiveMiscCaps {
constexpr uint32_t MaskZ = 0x2;
constexpr uint32_t CullNone = 0x10;
constexpr uint32_t CullCw = 0x20;
constexpr uint32_t CullCcw = 0x40;
constexpr uint32_t ColorWriteEnable = 0x80;
constexpr uint32_t BlendOp = 0x800;
}  // namespace PrimitiveMiscCaps

namespace RasterCaps {
constexpr uint32_t Dither = 0x1;
constexpr uint32_t ZTest = 0x10;
constexpr uint32_t FogVertex = 0x80;
constexpr uint32_t FogTable = 0x100;
constexpr uint32_t MipMapLodBias = 0x2000;
constexpr uint32_t ZBias = 0x4000;
constexpr uint32_t FogRange = 0x10000;
constexpr uint32_t Anisotropy = 0x20000;
constexpr uint32_t WFog = 0x100000;
constexpr uint32_t ZFog = 0x200000;
constexpr uint32_t ColorPerspective = 0x400000;
constexpr uint32_t StretchBltMultiSample = 0x800000;
}  // namespace RasterCaps

// Compare-function caps (ZCmpCaps, AlphaCmpCaps).
namespace CmpCaps {
// Each bit is 1 << (Cmp value - 1): LessEqual is 4, so its bit is 1 << 3 = 0x8.
constexpr uint32_t Never = 0x1, Less = 0x2, Equal = 0x4, LessEqual = 0x8, Greater = 0x10,
                   NotEqual = 0x20, GreaterEqual = 0x40, Always = 0x80;
}
// Blend-factor caps (SrcBlendCaps, DestBlendCaps): bit (factor - 1).
namespace BlendCaps {
// The factors run from 1 to 13, so bits 0 to 12 are set: (1 << 13) - 1 = 0x1FFF.
constexpr uint32_t All = 0x1FFF;
}
namespace TextureFilterCaps {
// Minification bits start at bit 8, mip bits at 16 and magnification bits at 24, each offset by
// the TextureFilter value less one. Linear is 2, which gives 1 << 9 = 0x200, 1 << 17 = 0x20000 and
// 1 << 25 = 0x2000000.
constexpr uint32_t MinPoint = 0x100, MinLinear = 0x200, MinAnisotropic = 0x400, MipPoint = 0x10000,
                   MipLinear = 0x20000, MagPoint = 0x1000000, MagLinear = 0x2000000,
                   MagAnisotropic = 0x4000000;
}
namespace TextureAddressCaps {
// Wrap to Border are 1 << (address mode - 1). MirrorOnce breaks the pattern: mode 5 would give
// 0x10, but that bit is IndependentUV, so it has 0x20.
constexpr uint32_t Wrap = 0x1, Mirror = 0x2, Clamp = 0x4, Border = 0x8, IndependentUV = 0x10,
                   MirrorOnce = 0x20;
}
namespace ShadeCaps {
constexpr uint32_t ColorGouraudRgb = 0x8, SpecularGouraudRgb = 0x200, AlphaGouraudBlend = 0x4000,
                   FogGouraud = 0x80000;
}
namespace VertexProcessingCaps {
constexpr uint32_t TexGen = 0x1, MaterialSource7 = 0x2, DirectionalLights = 0x8,
                   PositionalLights = 0x10, LocalViewer = 0x20, Tweening = 0x40, NoVsDt_UByte4 = 0x80;
}
namespace PresentIntervalCaps {
constexpr uint32_t One = 0x1, Two = 0x2, Three = 0x4, Four = 0x8, Immediate = 0x80000000u;
}

constexpr uint32_t VertexShaderVersion(uint32_t major, uint32_t minor) {
  // Version 1.1 gives 0xFFFE0101. The major number sits above the minor, so versions of the same
  // shader kind can be compared with <. Both numbers must fit in 8 bits.
  return 0xFFFE0000u | major << 8 | minor;
}
constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor) {
  // The upper half differs from a vertex shader's, so the two kinds must not be compared with each
  // other: pixel version 1.4 is 0xFFFF0104.
  return 0xFFFF0000u | major << 8 | minor;
}

// ---------------------------------------------------------------------------------------------------
// Plain records.
using Color = uint32_t;  // ARGB, 8 bits each, alpha in the top byte
constexpr Color ColorArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  // Channels are masked, not clamped: 256 becomes 0. Alpha 255, red 255, green 128, blue 0 gives
  // 0xFFFF8000.
  return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr Color ColorXrgb(uint32_t r, uint32_t g, uint32_t b) { return ColorArgb(0xFF, r, g, b); }

struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Vector2 {
  float x = 0, y = 0;
};
struct Vector3 {
  float x = 0, y = 0, z = 0;
};
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
};
// The default is the identity rotation, unlike Vector4, whose w starts at 0.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

// Row-major, used with row vectors: _41 _42 _43 hold the translation.
struct Matrix {
  float _11 = 1, _12 = 0, _13 = 0, _14 = 0;
  float _21 = 0, _22 = 1, _23 = 0, _24 = 0;
  float _31 = 0, _32 = 0, _33 = 1, _34 = 0;
  float _41 = 0, _42 = 0, _43 = 0, _44 = 1;

  // Views the sixteen named floats as one array, which depends on their being declared in row
  // order with no padding between them.
  float* m() { return &_11; }
  const float* m() const { return &_11; }
  // Indices count from 0 while the names count from 1: (3, 0) is element 12, _41, the x of the
  // translation. Both must be 0 to 3, as nothing checks them.
  float& operator()(int row, int col) { return m()[row * 4 + col]; }
  float operator()(int row, int col) const { return m()[row * 4 + col]; }
  static constexpr Matrix Identity() { return Matrix{}; }
};
// Sixteen floats of 4 bytes; padding would break the array view that m() gives.
static_assert(sizeof(Matrix) == 64);

struct Material {
  ColorValue Diffuse;
  ColorValue Ambient;
  ColorValue Specular;
  ColorValue Emissive;
  float Power = 0;
};

// A point or spot light needs its attenuation set: Direct3D scales it by 1 / (a0 + a1 * d + a2 * d
// * d) at distance d, and the defaults make that divisor zero. With a0 1, a1 0.5 and d 2 the
// factor is 1/2. A directional light uses neither Position, Range nor attenuation.
struct Light {
  LightType Type = LightType::Directional;
  ColorValue Diffuse;
  ColorValue Specular;
  ColorValue Ambient;
  Vector3 Position;
  Vector3 Direction;
  float Range = 0;
  float Falloff = 0;
  float Attenuation0 = 0;
  float Attenuation1 = 0;
  float Attenuation2 = 0;
  float Theta = 0;
  float Phi = 0;
};
constexpr uint32_t kMaxActiveLights = 8;

// MinZ and MaxZ are the depth range the scene is mapped into; the defaults use all of it. Width
// and Height start at 0 and have to be filled in.
struct Viewport {
  uint32_t X = 0;
  uint32_t Y = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  float MinZ = 0;
  float MaxZ = 1;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Row y starts at pBits + Pitch * y, as in FillByLock. The pointer is valid only until the
// matching unlock.
struct LockedRect {
  int32_t Pitch = 0;  // bytes from one row to the next
  void* pBits = nullptr;
};

struct VertexBufferDesc {
  // The gfx:: prefix is needed here and in the records below: inside the struct a member named
  // Format hides the enumeration of that name.
  gfx::Format Format = gfx::Format::Unknown;
  gfx::ResourceType Type = gfx::ResourceType::VertexBuffer;
  uint32_t Usage = 0;
  gfx::Pool Pool = gfx::Pool::Managed;
  uint32_t Size = 0;
  uint32_t FVF = 0;
};

struct IndexBufferDesc {
  gfx::Format Format = gfx::Format::Index16;
  gfx::ResourceType Type = gfx::ResourceType::IndexBuffer;
  uint32_t Usage = 0;
  gfx::Pool Pool = gfx::Pool::Managed;
  uint32_t Size = 0;
};

struct SurfaceDesc {
  gfx::Format Format = gfx::Format::Unknown;
  gfx::ResourceType Type = gfx::ResourceType::Surface;
  uint32_t Usage = 0;
  gfx::Pool Pool = gfx::Pool::Default;
  uint32_t Size = 0;
  gfx::MultiSampleType MultiSampleType = gfx::MultiSampleType::None;
  uint32_t Width = 0;
  uint32_t Height = 0;
};

struct DisplayMode {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t RefreshRate = 0;
  gfx::Format Format = gfx::Format::Unknown;
};

struct PresentParameters {
  uint32_t BackBufferWidth = 0;
  uint32_t BackBufferHeight = 0;
  gfx::Format BackBufferFormat = gfx::Format::Unknown;
  uint32_t BackBufferCount = 0;
  gfx::MultiSampleType MultiSampleType = gfx::MultiSampleType::None;
  gfx::SwapEffect SwapEffect = gfx::SwapEffect::Discard;
  void* hDeviceWindow = nullptr;  // an SDL_Window*; null means the focus window
  // An int32_t used as a truth value. The default of 0 asks for full screen, so a windowed program
  // must set it.
  int32_t Windowed = 0;
  int32_t EnableAutoDepthStencil = 0;
  // Takes effect when EnableAutoDepthStencil is nonzero, and then has to name a depth format.
  gfx::Format AutoDepthStencilFormat = gfx::Format::Unknown;
  uint32_t Flags = 0;
  uint32_t FullScreen_RefreshRateInHz = 0;
  uint32_t FullScreen_PresentationInterval = PresentInterval::Default;
};

struct AdapterIdentifier {
  char Driver[512] = {};
  char Description[512] = {};
  int64_t DriverVersion = 0;
  uint32_t VendorId = 0;
  uint32_t DeviceId = 0;
  uint32_t SubSysId = 0;
  uint32_t Revision = 0;
  uint8_t DeviceIdentifier[16] = {};
  uint32_t WHQLLevel = 0;
};

// The numeric fields start at 0, so a record nobody filled in claims no capabilities.
// DeviceTextureLimits relies on this, reading a MaxTextureWidth of 0 as no answer. Many words
// share their name with the namespace that holds their bits.
struct Caps {
  gfx::DeviceType DeviceType = gfx::DeviceType::Hal;
  uint32_t AdapterOrdinal = 0;
  uint32_t Caps1 = 0;  // the first capability word (read-scanline); renamed: a member cannot share its struct's name
  uint32_t Caps2 = 0;
  uint32_t Caps3 = 0;
  uint32_t PresentationIntervals = 0;
  uint32_t CursorCaps = 0;
  uint32_t DevCaps = 0;
  uint32_t PrimitiveMiscCaps = 0;
  uint32_t RasterCaps = 0;
  uint32_t ZCmpCaps = 0;
  uint32_t SrcBlendCaps = 0;
  uint32_t DestBlendCaps = 0;
  uint32_t AlphaCmpCaps = 0;
  uint32_t ShadeCaps = 0;
  uint32_t TextureCaps = 0;
  uint32_t TextureFilterCaps = 0;
  uint32_t CubeTextureFilterCaps = 0;
  uint32_t VolumeTextureFilterCaps = 0;
  uint32_t TextureAddressCaps = 0;
  uint32_t VolumeTextureAddressCaps = 0;
  uint32_t LineCaps = 0;
  uint32_t MaxTextureWidth = 0;
  uint32_t MaxTextureHeight = 0;
  uint32_t MaxVolumeExtent = 0;
  uint32_t MaxTextureRepeat = 0;
  uint32_t MaxTextureAspectRatio = 0;
  uint32_t MaxAnisotropy = 0;
  float MaxVertexW = 0;
  float GuardBandLeft = 0;
  float GuardBandTop = 0;
  float GuardBandRight = 0;
  float GuardBandBottom = 0;
  float ExtentsAdjust = 0;
  uint32_t StencilCaps = 0;
  uint32_t FVFCaps = 0;
  uint32_t TextureOpCaps = 0;
  uint32_t MaxTextureBlendStages = 0;
  uint32_t MaxSimultaneousTextures = 0;
  uint32_t VertexProcessingCaps = 0;
  uint32_t MaxActiveLights = 0;
  uint32_t MaxUserClipPlanes = 0;
  uint32_t MaxVertexBlendMatrices = 0;
  uint32_t MaxVertexBlendMatrixIndex = 0;
  float MaxPointSize = 0;
  uint32_t MaxPrimitiveCount = 0;
  uint32_t MaxVertexIndex = 0;
  uint32_t MaxStreams = 0;
  uint32_t MaxStreamStride = 0;
  uint32_t VertexShaderVersion = 0;
  uint32_t MaxVertexShaderConst = 0;
  uint32_t PixelShaderVersion = 0;
  float MaxPixelShaderValue = 0;
};

// 256 entries per channel; entry i maps an 8-bit value i to a 16-bit output (top byte used).
struct GammaRamp {
  // A default ramp is all zeros and turns every colour black. An unchanged picture needs entry i
  // to be i * 257: entry 128 is then 0x8080, whose top byte is 128 again, and entry 255 is 65535.
  std::array<uint16_t, 256> red{};
  std::array<uint16_t, 256> green{};
  std::array<uint16_t, 256> blue{};
};

}  // namespace gfx
