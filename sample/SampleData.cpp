/*
 * Generates a complete sample data set in memory and writes it to a folder: static art with its
 * index, tile data, animation data, a patch file and a file list. Every tile number maps through
 * SourceOf either to an item and a material of one group or to a frame of an animation. RecordOf
 * turns that source into a tile data record, and PictureOf turns it into a bitmap. The Build
 * functions walk all tiles, or all animations and patches, and produce the bytes of one file each.
 * WriteSampleDataSet runs them in order, gives up before writing if the encoder refused any
 * picture, and writes the file list last.
 */
#include "sample/SampleData.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "animation/AnimData.h"
#include "artexchange/ArtEncoder.h"
#include "datafiles/ArtDecoder.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/TileData.h"
#include "datafiles/Verdata.h"
#include "platform/AtomicFile.h"
#include "platform/FileHandle.h"
#include "platform/LittleEndian.h"
#include "sample/SampleArt.h"

namespace tess {

namespace sample {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Flag bits of TileRecord::flags, named by the editor's captions.
enum Flag : std::uint32_t {
    kFloor = 1u << 0,
    kEquipable = 1u << 1,
    kNonBlocking = 1u << 2,
    kLiquid = 1u << 3,
    kWall = 1u << 4,
    kDamaging = 1u << 5,
    kBlock = 1u << 6,
    kBlockWater = 1u << 7,
    kSurface = 1u << 9,
    kClimb = 1u << 10,
    kStackable = 1u << 11,
    kWindow = 1u << 12,
    kNoShoot = 1u << 13,
    // RecordOf sets exactly one of these two, and only for groups whose `article` is true.
    kArticleA = 1u << 14,
    kArticleAn = 1u << 15,
    kFoliage = 1u << 17,
    kPartialHue = 1u << 18,
    kContainer = 1u << 21,
    kWearable = 1u << 22,
    kLightsource = 1u << 23,
    kAnimation = 1u << 24,
    kFullBody = 1u << 27,
    kRoof = 1u << 28,
    kDoor = 1u << 29,
    kStairs = 1u << 30,
    kStairsRight = 1u << 31,
};

// A material: the word it adds to a name, its colour (a tint where the item
// brings its own colour; 128 leaves a channel as it is) and a surface pattern.
struct Material {
    // Replaces "%s" in an item's name; an empty word leaves the bare name, with the gap it would
    // leave trimmed by NameOf.
    const char* word;
    Colour colour;
    // Passed unchanged as Style::texture to the group's draw function.
    int texture = 0;
};

// One kind of thing. `name` may hold "%s" for the material's word.
struct Item {
    const char* name;
    // Becomes Style::shape for drawing, and shape + 1 becomes tileClass for wearable items.
    int shape;
    std::uint32_t flags = 0;
    // Weight, height, layer and gump are copied verbatim into the tile record by RecordOf.
    std::uint8_t weight = 0;
    std::uint8_t height = 0;
    std::uint8_t layer = 0;
    std::uint16_t gump = 0;
    // When any channel is nonzero, PictureOf tints this colour by the material's colour instead of
    // using the material's colour alone.
    Colour colour{};  // all zero: the material's colour
};

// A run of tiles: item i % items, material (i / items) % materials.
struct Group {
    int count;  // 0: up to the animations
    // Called once per tile by PictureOf with a Style built from the item, the material and the
    // tile number.
    DrawFn draw;
    // Materials change more slowly than items: every material is paired with every item before the
    // next material starts.
    std::span<const Material> materials;
    std::span<const Item> items;
    bool article = false;  // set "Article 'A'" / "Article 'AN'" by the name's first letter
};

// Tinting by this value leaves a colour unchanged, so a material using it shows the item or
// drawing as it is.
constexpr Colour kNeutral{128, 128, 128};

// The first entry has an empty word and a neutral tint, so the first round of floors gets plain
// names such as "stone floor".
constexpr Material kFloorTints[] = {{"", kNeutral},
                                    {"worn", {118, 116, 114}},
                                    {"dark", {96, 96, 102}},
                                    {"pale", {148, 146, 142}},
                                    {"mossy", {116, 134, 108}},
                                    {"sunlit", {150, 140, 112}}};
// Twelve items times six tints give 72 combinations, which repeat across the group's 1792 tiles.
// For example, tile 14 has i = 13, item 13 % 12 = 1 (grass) and tint (13 / 12) % 6 = 1 (worn),
// giving "worn grass".
constexpr Item kFloors[] = {{"%s stone floor", 0, kFloor, 255},
                            {"%s grass", 1, kFloor, 255},
                            {"%s dirt", 2, kFloor, 255},
                            {"%s sand", 3, kFloor, 255},
                            {"%s wooden floor", 4, kFloor | kSurface, 255},
                            {"%s marble floor", 5, kFloor | kSurface, 255},
                            {"%s cobblestones", 6, kFloor, 255},
                            {"%s water", 7, kFloor | kLiquid | kBlockWater, 255},
                            {"%s lava", 8, kFloor | kDamaging | kLiquid, 255},
                            {"%s snow", 9, kFloor, 255},
                            {"%s carpet", 10, kFloor | kSurface, 255},
                            {"%s tiled floor", 11, kFloor | kSurface, 255}};

constexpr Material kWallMaterials[] = {{"stone", {140, 136, 128}, 0},   {"brick", {160, 72, 54}, 1},
                                       {"wooden", {142, 98, 58}, 2},    {"plaster", {214, 204, 180}, 3},
                                       {"log", {122, 84, 52}, 4},       {"sandstone", {206, 176, 126}, 0},
                                       {"dark stone", {92, 92, 98}, 0}, {"red brick", {180, 62, 46}, 1}};
// Full walls block movement and shots. The low wall drops kNoShoot and kWindow and is a surface
// instead.
constexpr std::uint32_t kWallFlags = kWall | kBlock | kNoShoot;
constexpr Item kWalls[] = {{"%s wall", 0, kWallFlags, 255, 20},
                           {"%s wall", 1, kWallFlags, 255, 20},
                           {"%s window", 2, kWallFlags | kWindow, 255, 20},
                           {"%s pillar", 3, kWallFlags, 255, 20},
                           {"%s low wall", 4, kWall | kBlock | kSurface, 255, 10}};

constexpr Material kDoorMaterials[] = {{"wooden", {142, 98, 58}},
                                       {"oak", {120, 80, 44}},
                                       {"iron", {112, 112, 120}},
                                       {"pine", {172, 128, 82}},
                                       {"dark", {82, 58, 42}}};
constexpr Item kDoors[] = {{"%s door", 0, kDoor | kBlock, 255, 20}, {"%s gate", 1, kDoor | kBlock, 255, 20}};

constexpr Material kRoofMaterials[] = {{"slate", {72, 82, 98}},     {"thatch", {192, 162, 82}},   {"shingle", {132, 92, 56}},
                                       {"red tile", {172, 62, 42}}, {"blue tile", {62, 82, 142}}, {"green tile", {62, 122, 82}}};
constexpr Item kRoofs[] = {{"%s roof", 0, kRoof, 255, 3},
                           {"%s roof", 1, kRoof, 255, 3},
                           {"%s low roof", 2, kRoof, 255, 3},
                           {"%s low roof", 3, kRoof, 255, 3}};

constexpr Material kStairMaterials[] = {
    {"stone", {140, 136, 128}}, {"wooden", {150, 104, 62}}, {"marble", {214, 208, 198}}, {"sandstone", {206, 176, 126}}};
constexpr Item kStairItems[] = {{"%s stairs", 0, kStairs | kSurface | kClimb, 255, 24},
                                {"%s steps", 1, kStairsRight | kSurface | kClimb, 255, 24}};

constexpr Material kLeaves[] = {
    {"", {66, 122, 48}}, {"young", {96, 152, 60}}, {"autumn", {198, 112, 40}}, {"old", {56, 96, 50}}, {"snowy", {190, 206, 212}}};
// The dead tree uses plain kBlock, so it carries no foliage flag.
constexpr std::uint32_t kTreeFlags = kBlock | kFoliage;
constexpr Item kTrees[] = {{"%s oak tree", 0, kTreeFlags, 255, 40},   {"%s pine tree", 1, kTreeFlags, 255, 50},
                           {"%s birch tree", 2, kTreeFlags, 255, 40}, {"%s willow tree", 3, kTreeFlags, 255, 40},
                           {"%s maple tree", 4, kTreeFlags, 255, 40}, {"%s cedar tree", 5, kTreeFlags, 255, 50},
                           {"%s palm tree", 6, kTreeFlags, 255, 45},  {"dead tree", 7, kBlock, 255, 40}};

constexpr Material kBlossoms[] = {{"red", {200, 40, 44}},     {"yellow", {230, 200, 50}}, {"blue", {62, 92, 202}},
                                  {"purple", {150, 62, 172}}, {"white", {228, 226, 218}}, {"orange", {232, 124, 34}}};
// Names without "%s" are left as they are by NameOf. A "bush" therefore appears once per blossom
// colour, with the same name and only a different colour.
constexpr Item kPlants[] = {{"bush", 0, kFoliage, 255, 8},
                            {"fern", 1, kFoliage | kNonBlocking, 255, 4},
                            {"%s flowers", 2, kNonBlocking, 255, 2},
                            {"%s mushrooms", 3, kNonBlocking, 1, 2},
                            {"cactus", 4, kBlock | kDamaging, 255, 12},
                            {"reeds", 5, kNonBlocking, 255, 8}};

constexpr Material kStones[] = {
    {"grey", {132, 130, 126}}, {"granite", {152, 140, 138}}, {"dark", {86, 86, 92}}, {"sandy", {198, 172, 122}}};
constexpr Item kRocks[] = {
    {"%s rock", 0, kBlock, 255, 6}, {"%s boulder", 1, kBlock, 255, 12}, {"%s stones", 2, kNonBlocking, 255, 2}};

constexpr Material kGemColours[] = {{"ruby", {200, 30, 52}},      {"sapphire", {42, 72, 202}}, {"emerald", {30, 162, 72}},
                                    {"amethyst", {152, 72, 192}}, {"citrine", {232, 182, 42}}, {"diamond", {212, 222, 234}}};
// A single item, so each tile of its group moves to the next gem colour.
constexpr Item kCrystals[] = {{"%s crystal", 3, kBlock, 255, 10}};

constexpr Material kWoods[] = {{"oak", {150, 100, 56}},     {"pine", {188, 142, 88}},   {"walnut", {102, 68, 42}},
                               {"mahogany", {122, 54, 38}}, {"birch", {206, 180, 132}}, {"ebony", {66, 50, 46}}};
// The throne has its own colour, so the wood only tints it, while the other pieces take the wood's
// colour outright.
constexpr Item kFurniture[] = {{"%s chair", 0, 0, 10, 3},
                               {"%s stool", 1, 0, 5, 3},
                               {"%s bench", 2, kSurface, 20, 3},
                               {"%s table", 3, kSurface | kBlock, 30, 6},
                               {"%s desk", 4, kSurface | kBlock, 40, 6},
                               {"%s bed", 5, kSurface, 80, 5},
                               {"%s bookshelf", 6, kBlock | kContainer, 60, 20, 0, 0x4D},
                               {"%s dresser", 7, kBlock | kContainer, 50, 12, 0, 0x51},
                               {"throne", 8, kBlock, 100, 12, 0, 0, {200, 164, 60}}};

constexpr Item kContainers[] = {
    {"%s barrel", 0, kContainer | kBlock, 50, 10, 0, 0x3E},          {"%s chest", 1, kContainer | kSurface, 25, 6, 0, 0x49},
    {"%s crate", 2, kContainer | kSurface | kBlock, 20, 8, 0, 0x44}, {"%s box", 3, kContainer, 10, 4, 0, 0x43},
    {"basket", 4, kContainer, 3, 4, 0, 0x41, {184, 146, 84}},        {"%s keg", 5, kContainer, 20, 5, 0, 0x3E},
    {"pouch", 6, kContainer, 1, 2, 0, 0x3C, {150, 108, 66}}};

constexpr Material kMetals[] = {
    {"iron", {98, 98, 106}}, {"brass", {192, 152, 72}}, {"silver", {172, 174, 182}}, {"bronze", {162, 112, 62}}};
constexpr Item kLights[] = {{"%s lantern", 0, kLightsource, 2, 4},
                            {"candle", 1, kLightsource, 1, 2},
                            {"%s candelabra", 2, kLightsource, 4, 6},
                            {"%s brazier", 3, kLightsource | kBlock, 30, 8},
                            {"%s lamp post", 4, kLightsource | kBlock, 255, 30},
                            {"wall torch", 5, kLightsource, 255, 8}};

constexpr Material kLiquids[] = {{"red", {202, 40, 40}},     {"blue", {52, 82, 202}},    {"green", {52, 162, 62}},
                                 {"yellow", {222, 202, 52}}, {"purple", {142, 52, 162}}, {"orange", {232, 122, 32}},
                                 {"black", {40, 40, 48}},    {"silver", {182, 186, 192}}};
constexpr Item kBottles[] = {{"%s potion", 0, kPartialHue, 1, 2},
                             {"%s flask", 1, kPartialHue, 1, 3},
                             {"%s vial", 2, kPartialHue, 1, 2},
                             {"%s jug", 3, 0, 3, 4}};

constexpr Material kCoinMetals[] = {{"gold", {222, 182, 52}}, {"silver", {192, 192, 198}}, {"copper", {192, 112, 62}}};
constexpr Item kCoins[] = {{"%s coins", 0, kStackable}, {"%s coin stack", 1, kStackable}};

// The name "%s" is the material word alone, so these tiles are named just "ruby", "sapphire" and
// so on.
constexpr Item kGems[] = {{"%s", 2, kStackable}, {"%s ring", 3, kWearable, 1, 0, 8}};

constexpr Material kBladeMetals[] = {{"iron", {152, 154, 162}},   {"steel", {192, 198, 206}},   {"bronze", {182, 122, 62}},
                                     {"silver", {208, 210, 216}}, {"black iron", {72, 74, 82}}, {"golden", {218, 178, 62}}};
constexpr std::uint32_t kWeaponFlags = kEquipable | kWearable;
constexpr Item kWeapons[] = {
    {"%s sword", 0, kWeaponFlags, 6, 0, 1, 0x1F4},      {"%s longsword", 1, kWeaponFlags, 9, 0, 2, 0x1F5},
    {"%s dagger", 2, kWeaponFlags, 1, 0, 1, 0x1F6},     {"%s axe", 3, kWeaponFlags, 8, 0, 2, 0x1F7},
    {"%s mace", 4, kWeaponFlags, 10, 0, 1, 0x1F8},      {"%s spear", 5, kWeaponFlags, 7, 0, 2, 0x1F9},
    {"%s warhammer", 6, kWeaponFlags, 12, 0, 2, 0x1FA}, {"bow", 7, kWeaponFlags, 6, 0, 2, 0x1FB},
    {"crossbow", 8, kWeaponFlags, 7, 0, 2, 0x1FC},      {"quarterstaff", 9, kWeaponFlags, 5, 0, 2, 0x1FD, {90, 140, 210}}};

constexpr Material kCloths[] = {{"red", {170, 44, 44}},   {"blue", {52, 72, 160}},   {"green", {58, 122, 62}},
                                {"brown", {122, 84, 52}}, {"grey", {124, 124, 130}}, {"purple", {112, 52, 132}}};
constexpr Item kClothing[] = {{"%s helmet", 0, kWearable, 4, 0, 6, 0x204},
                              {"%s shield", 1, kWearable, 6, 0, 2, 0x205},
                              {"%s kite shield", 2, kWearable, 7, 0, 2, 0x206},
                              {"%s shirt", 3, kWearable | kPartialHue, 1, 0, 5, 0x207},
                              {"%s robe", 4, kWearable | kFullBody | kPartialHue, 2, 0, 22, 0x208},
                              {"%s cloak", 5, kWearable | kPartialHue, 2, 0, 20, 0x209},
                              {"%s boots", 6, kWearable, 3, 0, 3, 0x20A},
                              {"%s gloves", 7, kWearable, 1, 0, 7, 0x20B},
                              {"%s tunic", 8, kWearable | kPartialHue, 1, 0, 17, 0x20C}};

constexpr Material kFreshness[] = {
    {"", kNeutral}, {"fresh", {136, 140, 132}}, {"large", {124, 124, 124}}, {"small", {132, 128, 128}}};
// Every food has its own colour. The freshness materials are close to neutral and only shade it
// slightly.
constexpr Item kFood[] = {
    {"%s apple", 0, kStackable, 1, 0, 0, 0, {200, 40, 36}},       {"%s pear", 1, kStackable, 1, 0, 0, 0, {182, 196, 70}},
    {"%s bread loaf", 2, kStackable, 1, 0, 0, 0, {192, 132, 70}}, {"%s cheese wheel", 3, kStackable, 3, 0, 0, 0, {232, 196, 72}},
    {"%s fish", 4, kStackable, 2, 0, 0, 0, {122, 142, 162}},      {"%s ham", 5, 0, 3, 0, 0, 0, {200, 96, 92}},
    {"%s grapes", 6, kStackable, 1, 0, 0, 0, {112, 52, 132}},     {"%s pie", 7, 0, 2, 0, 0, 0, {200, 150, 80}},
    {"%s carrot", 8, kStackable, 1, 0, 0, 0, {232, 122, 32}}};

constexpr Material kToolMetals[] = {{"iron", {132, 134, 142}}, {"steel", {182, 188, 196}}, {"bronze", {182, 122, 62}}};
constexpr Item kTools[] = {{"%s hammer", 0, kEquipable, 2, 0, 1},    {"%s shovel", 1, kEquipable, 4, 0, 1},
                           {"%s pickaxe", 2, kEquipable, 5, 0, 1},   {"%s saw", 3, kEquipable, 2, 0, 1},
                           {"%s tongs", 4, kEquipable, 1, 0, 1},     {"%s hatchet", 5, kEquipable, 3, 0, 1},
                           {"fishing pole", 6, kEquipable, 2, 0, 2}, {"%s scissors", 7, kEquipable, 1, 0, 1}};

constexpr Material kCovers[] = {
    {"red", {152, 42, 42}}, {"blue", {42, 62, 132}}, {"green", {52, 102, 52}}, {"brown", {112, 72, 42}}, {"black", {42, 42, 46}}};
constexpr Item kBooks[] = {
    {"%s book", 0, 0, 1, 1}, {"open %s book", 1, 0, 1, 1}, {"scroll", 2, 0, 1, 1}, {"%s books", 3, 0, 3, 3}};

constexpr Material kDecorColours[] = {{"red", {170, 44, 44}},
                                      {"blue", {52, 72, 160}},
                                      {"green", {58, 122, 62}},
                                      {"golden", {206, 170, 64}},
                                      {"marble", {206, 202, 196}}};
constexpr Item kDecorations[] = {
    {"%s banner", 0, kPartialHue, 255, 20},   {"painting", 1, 0, 255, 2},        {"%s sign", 2, 0, 255, 12},
    {"%s rug", 3, kSurface | kPartialHue, 5}, {"%s statue", 4, kBlock, 255, 20}, {"%s vase", 5, 0, 10, 6}};

constexpr Material kLargeTints[] = {
    {"", kNeutral}, {"old", {112, 108, 104}}, {"sunny", {148, 142, 120}}, {"grand", {136, 128, 140}}};
constexpr Item kLarge[] = {{"%s great oak tree", 0, kTreeFlags, 255, 60, 0, 0, {66, 122, 48}},
                           {"%s house front", 1, kWallFlags, 255, 60, 0, 0, {214, 204, 180}},
                           {"%s market tent", 2, kBlock, 255, 40, 0, 0, {52, 72, 172}},
                           {"%s castle gate", 3, kWallFlags | kDoor, 255, 60, 0, 0, {142, 138, 130}}};

// The order of these groups fixes tile numbers: each group starts where the one before it ends,
// beginning at tile 1. The listed counts sum to 15184, so decorations start at tile 15185 and,
// with count 0, run up to kTorchTile - 1.
constexpr Group kGroups[] = {
    {1792, DrawFloor, kFloorTints, kFloors},
    {2816, DrawWall, kWallMaterials, kWalls},
    {512, DrawDoor, kDoorMaterials, kDoors},
    {1024, DrawRoof, kRoofMaterials, kRoofs},
    {256, DrawStairs, kStairMaterials, kStairItems},
    {1024, DrawTree, kLeaves, kTrees},
    {512, DrawPlant, kBlossoms, kPlants},
    {384, DrawRock, kStones, kRocks},
    {128, DrawRock, kGemColours, kCrystals},
    {1024, DrawFurniture, kWoods, kFurniture, true},
    {768, DrawContainer, kWoods, kContainers, true},
    {512, DrawLight, kMetals, kLights, true},
    {512, DrawBottle, kLiquids, kBottles, true},
    {192, DrawTreasure, kCoinMetals, kCoins},
    {256, DrawTreasure, kGemColours, kGems, true},
    {1024, DrawWeapon, kBladeMetals, kWeapons, true},
    {1024, DrawClothing, kCloths, kClothing, true},
    {512, DrawFood, kFreshness, kFood, true},
    {512, DrawTool, kToolMetals, kTools, true},
    {384, DrawBook, kCovers, kBooks, true},
    {16, DrawLarge, kLargeTints, kLarge},
    {0, DrawDecoration, kDecorColours, kDecorations, true},
};

// The animations, in tile order from kTorchTile on.
struct Animation {
    // The frames take tiles firstFrame to firstFrame + frames - 1, and SourceOf looks them up by
    // that range.
    std::int32_t firstFrame;
    std::int32_t recordTile;  // the tile whose animdata.mul record plays the frames
    Motion motion;
    // Also the number of offsets written to the animdata.mul record, which BuildAnimData builds as
    // 0 to frames - 1 counted from the record tile.
    int frames;
    std::uint8_t delay;  // in 100 ms
    const char* name;
};
// Only the pendulum has frames that start somewhere other than its record tile. Its record's
// offsets therefore begin at kPendulumFirstFrame - kPendulumTile instead of 0.
constexpr Animation kAnimations[] = {
    {kTorchTile, kTorchTile, Motion::Torch, 8, 1, "burning torch"},
    {kWindmillTile, kWindmillTile, Motion::Windmill, 12, 1, "windmill sails"},
    {kBallTile, kBallTile, Motion::Ball, 8, 3, "bouncing ball"},
    {kFlagTile, kFlagTile, Motion::Flag, 8, 2, "waving flag"},
    {kWaterWheelTile, kWaterWheelTile, Motion::WaterWheel, 8, 2, "water wheel"},
    {kPendulumFirstFrame, kPendulumTile, Motion::Pendulum, 6, 2, "pendulum clock"},
};

// XOR-ed with a multiple of the tile number in PictureOf, so each tile's drawing gets its own
// fixed seed and the output is the same on every run.
constexpr std::uint64_t kSeed = 0x7E55A201;

// Where a tile's record comes from.
struct TileSource {
    // When this stays null and animation is also null, the tile has no item source, as with tile 0
    // or tiles past every animation.
    const Group* group = nullptr;  // null outside the groups
    const Item* item = nullptr;
    const Material* material = nullptr;
    const Animation* animation = nullptr;
    int frame = 0;
};

// Finds where a tile's data comes from by walking group ranges from tile 1 in kGroups order, or,
// from kTorchTile on, the animation frame ranges. The result holds pointers into the constant
// tables, which stay valid for the whole program.
TileSource SourceOf(std::int32_t tile) {
    TileSource source;
    if (tile >= kTorchTile) {
        // There is no break, so if frame ranges overlapped, the last matching animation would win.
        for (const Animation& a : kAnimations) {
            if (tile >= a.firstFrame && tile < a.firstFrame + a.frames) {
                source.animation = &a;
                source.frame = tile - a.firstFrame;
            }
        }
        // The spare torch always plays the torch animation, whatever range lookup found above. Its
        // frame stays at 0 unless a range matched it.
        if (tile == kSpareTorchTile) source.animation = &kAnimations[0];
        return source;
    }
    // Groups start at 1, so tile 0 matches no group and returns an empty source.
    std::int32_t first = 1;
    for (const Group& g : kGroups) {
        // The count-0 group takes every remaining tile below kTorchTile. With the current table
        // that is tiles 15185 up to kTorchTile - 1.
        const std::int32_t count = g.count != 0 ? g.count : kTorchTile - first;
        if (tile >= first && tile < first + count) {
            const auto i = static_cast<std::size_t>(tile - first);
            source.group = &g;
            // i indexes within the group. Items cycle fastest, and materials advance once per full
            // round of items.
            source.item = &g.items[i % g.items.size()];
            source.material = &g.materials[(i / g.items.size()) % g.materials.size()];
            return source;
        }
        first += count;
    }
    return source;
}

// Builds a tile's name from the special tile numbers first, then from the animation name, then
// from the item's name with "%s" replaced. The early returns come before any use of source.item,
// which is null for tile 0 and for unused tiles.
std::string NameOf(std::int32_t tile, const TileSource& source) {
    if (tile == 0) return "nodraw";
    if (tile == kBrokenTile) return "long fence";
    // A name holding a byte above 0x7F, kept as a single raw byte instead of UTF-8.
    if (tile == kEightBitName) return "caf\xE9 table";
    if (tile >= kFirstUnusedTile) return "unused";
    if (source.animation) return tile == kSpareTorchTile ? "wall torch" : source.animation->name;
    std::string name = source.item->name;
    if (const auto at = name.find("%s"); at != std::string::npos) {
        const std::string word = source.material->word;
        name.replace(at, 2, word);
        // An empty word in the middle of a name leaves two spaces. For example, "open %s book"
        // would become "open  book", which this collapses to "open book". A leading or trailing
        // gap is trimmed by the next two loops.
        if (word.empty())
            name.erase(std::unique(name.begin(), name.end(), [](char a, char b) { return a == ' ' && b == ' '; }), name.end());
        while (!name.empty() && name.front() == ' ') name.erase(name.begin());
        while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    return name;
}

// Makes the tile data record for one tile. The name is set first because the article check below
// reads its first letter. Item tiles copy the item's fields, and animation tiles get fixed weight
// and height.
TileRecord RecordOf(std::int32_t tile) {
    const TileSource source = SourceOf(tile);
    TileRecord r;
    r.SetName(NameOf(tile, source));
    if (source.item) {
        r.flags = source.item->flags;
        r.weight = source.item->weight;
        r.height = source.item->height;
        r.layer = source.item->layer;
        r.gump = source.item->gump;
        if (source.group->article)
            r.flags |= std::string_view("aeiou").find(r.Name().front()) != std::string_view::npos ? kArticleAn : kArticleA;
        // Partially hued tiles get a hue from 1 to 64 taken from the tile number. For example,
        // tile 130 gets 130 % 64 + 1 = 3.
        if (r.flags & kPartialHue) r.hue = static_cast<std::uint8_t>(tile % 64 + 1);
        if (r.flags & kWearable) r.tileClass = static_cast<std::uint8_t>(source.item->shape + 1);
    } else if (source.animation) {
        r.weight = 255;
        r.height = 8;
        if (source.animation->motion == Motion::Torch) r.flags |= kLightsource;
        // Only the tile holding the animdata.mul record is marked animated, plus the spare torch.
        // The other frame tiles just carry pictures.
        if (tile == source.animation->recordTile || tile == kSpareTorchTile) r.flags |= kAnimation;
    }
    // Matches tiles 5, 1002, 1999 and every 997th tile after that.
    if (tile % 997 == 5) {  // bytes the editor never interprets, to be carried along by every writer
        r.opaque6 = {0x11, 0x22, 0x33};
        r.opaque12 = 0x5A;
        r.opaque14 = {0xA5, 0x0F};
    }
    return r;
}

// Draws one tile's picture. Animation tiles go to DrawFrame, and item tiles to their group's draw
// function with a Style built from item and material. A tile with neither an item nor an animation
// must not reach this function, because it dereferences source.item.
Bitmap PictureOf(std::int32_t tile) {
    const TileSource source = SourceOf(tile);
    if (source.animation) return DrawFrame(source.animation->motion, source.frame, source.animation->frames);
    const Item& item = *source.item;
    const Material& m = *source.material;
    // An all-zero item colour means the item takes the material's colour directly.
    const bool ownColour = item.colour.r != 0 || item.colour.g != 0 || item.colour.b != 0;
    Style style;
    style.shape = item.shape;
    style.texture = m.texture;
    style.colour = ownColour ? Tint(item.colour, m.colour) : m.colour;
    style.seed = kSeed ^ (static_cast<std::uint64_t>(tile) * 0x9E3779B97F4A7C15ull);
    return source.group->draw(style);
}


// Encodes the pictures, noting the first tile whose picture the encoder refuses.
struct Encoding {
    // Only the first refusal is kept. Later refusals still return their records, so building
    // continues and the caller checks once at the end.
    std::optional<std::int32_t> refusedTile;
    Bytes Record(std::int32_t tile, Bitmap picture) {
        Bytes record;
        // The record is returned even when the encoder refuses, and it may then be empty or
        // partial. The caller must not write files while refusedTile is set.
        if (EncodeStaticArtRecord(picture, record) != EncodeError::None && !refusedTile) refusedTile = tile;
        return record;
    }
};

// ART.MUL and ARTIDX.MUL ---------------------------------------------------------

struct ArtFiles {
    Bytes art;
    Bytes index;
};

// Lays out the art file and its index together. For each tile, in order, it appends the record to
// the art and a three-word index entry holding the record's start offset, its length and 0.
// Offsets are cast to 32 bits, so the art must stay under 4 GiB.
ArtFiles BuildArt(Encoding& encoding, const std::function<void(int, int)>& progress) {
    ArtFiles files;
    // The index begins with kStaticArtIndexStart filler bytes of 0xFF, so static tile t's entry
    // lies at kStaticArtIndexStart + t * kArtIndexEntrySize.
    files.index.assign(static_cast<std::size_t>(kStaticArtIndexStart), 0xFF);  // entries never read
    files.index.reserve(files.index.size() + static_cast<std::size_t>(kStaticTileCount) * kArtIndexEntrySize);
    files.art.reserve(48u << 20);
    for (std::int32_t tile = 0; tile < kStaticTileCount; ++tile) {
        // Progress is reported every 256 tiles with the tile reached and the total. The last
        // report is below the total, not equal to it.
        if (progress && tile % 256 == 0) progress(tile, kStaticTileCount);
        // Unused tiles get an offset and a length of 0xFFFFFFFF and add nothing to the art.
        if (tile >= kFirstUnusedTile) {
            AppendU32LE(files.index, 0xFFFFFFFF);
            AppendU32LE(files.index, 0xFFFFFFFF);
            AppendU32LE(files.index, 0);
            continue;
        }
        Bytes record;
        // These tiles get a record of four zero bytes without passing through the encoder. The
        // index still records their real offset and a length of 4.
        if (std::find(kHeaderZeroTiles.begin(), kHeaderZeroTiles.end(), tile) != kHeaderZeroTiles.end()) {
            record.assign(4, 0);
        } else if (tile == kBrokenTile) {
            // This tile's picture comes from DrawFence instead of PictureOf, so it does not match
            // what its group would draw.
            record = encoding.Record(tile, DrawFence(251));
        } else {
            record = encoding.Record(tile, PictureOf(tile));
        }
        AppendU32LE(files.index, static_cast<std::uint32_t>(files.art.size()));
        AppendU32LE(files.index, static_cast<std::uint32_t>(record.size()));
        AppendU32LE(files.index, 0);
        files.art.insert(files.art.end(), record.begin(), record.end());
    }
    return files;
}

// TILEDATA.MUL ---------------------------------------------------------------------

Bytes BuildTileData() {
    // Writes kStaticSectionStart zero bytes, then every static tile's record in tile order. A
    // 4-byte header comes before each run of kRecordsPerBlock records. Tile records come from
    // RecordOf, so names and flags match what NameOf and RecordOf produce.
    Bytes out(static_cast<std::size_t>(kStaticSectionStart), 0);
    out.reserve(static_cast<std::size_t>(TileRecordOffset(kStaticTileCount)));
    for (std::int32_t tile = 0; tile < kStaticTileCount; ++tile) {
        // The header holds the block number. For example, tile 0 starts block 0 and tile
        // kRecordsPerBlock starts block 1.
        if (tile % kRecordsPerBlock == 0)
            AppendU32LE(out, static_cast<std::uint32_t>(tile / kRecordsPerBlock));  // block header, never read
        const auto bytes = RecordOf(tile).ToBytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// animdata.mul ------------------------------------------------------------------------

// Sets tile's record in the block that holds it: frame k shows tile + offsets[k].
void SetAnimRecord(AnimBlock& block, std::int32_t tile, std::span<const int> offsets, std::uint8_t delay) {
    AnimRecord& r = block.records[AnimSlotOf(tile)];
    // Resetting first means offsets past the new frame count are zero, whatever the block held
    // before.
    r = AnimRecord{};
    // Each offset is narrowed to int8, so it must lie between -128 and 127. The number of offsets
    // must not exceed the record's offset slots.
    for (std::size_t k = 0; k < offsets.size(); ++k) r.frameOffsets[k] = static_cast<std::int8_t>(offsets[k]);
    r.frameCount = static_cast<std::uint8_t>(offsets.size());
    r.frameDelay = delay;
}

// Returns a view of the fixed-size block holding tile's record, without copying. animData must
// reach past that block, which holds for the kAnimBlockCount blocks that BuildAnimData allocates.
std::span<const std::uint8_t, kAnimBlockSize> AnimBlockBytes(const Bytes& animData, std::int32_t tile) {
    return std::span<const std::uint8_t, kAnimBlockSize>(
        animData.data() + static_cast<std::size_t>(AnimBlockOf(tile)) * kAnimBlockSize, kAnimBlockSize);
}

// Produces count values starting at from and moving by step. For example, Offsets(7, 8, -1) gives
// 7, 6, …, 0, and Offsets(0, 8) gives 0 to 7.
std::vector<int> Offsets(int from, int count, int step = 1) {
    std::vector<int> v;
    for (int k = 0; k < count; ++k) v.push_back(from + k * step);
    return v;
}

// Starts from all-zero blocks and writes one record per animation, at its record tile.
Bytes BuildAnimData() {
    Bytes out(kAnimBlockSize * kAnimBlockCount, 0);
    for (const Animation& a : kAnimations) {
        // Each block is read back from the buffer, changed and copied back, so animations sharing
        // a block keep each other's records.
        AnimBlock block = AnimBlock::FromBytes(AnimBlockBytes(out, a.recordTile));
        SetAnimRecord(block, a.recordTile, Offsets(a.firstFrame - a.recordTile, a.frames), a.delay);
        const auto bytes = block.ToBytes();
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(AnimBlockOf(a.recordTile)) *
                                                                 static_cast<std::ptrdiff_t>(kAnimBlockSize));
    }
    return out;
}

// VERDATA.MUL --------------------------------------------------------------------------

Bytes BuildVerdata(const Bytes& animData, Encoding& encoding) {
    // One verdata entry. fileId says which file is patched. blockId is the static art block or
    // tile record number for art and tiles, and the animation block index for anim.
    struct Patch {
        std::uint32_t fileId, blockId;
        Bytes data;
    };
    std::vector<Patch> patches;
    // Recolours the tile's normal picture by the given number of turns and encodes it through the
    // shared Encoding, so a refusal here also stops the write.
    const auto artPatch = [&](std::int32_t tile, int turns) {
        Bitmap picture = PictureOf(tile);
        RotateColours(picture, turns);
        patches.push_back(
            {kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(tile), encoding.Record(tile, std::move(picture))});
    };
    for (std::int32_t tile : kArtPatchedTiles) artPatch(tile, 1);

    // Starts from the tile's full record, so only the name differs from the tile data file: flags
    // and opaque bytes stay.
    TileRecord renamed = RecordOf(kTileDataPatchedTile);
    renamed.SetName("patched " + renamed.Name());
    const auto bytes = renamed.ToBytes();
    patches.push_back(
        {kFileIdTiles, kStaticBlockBase + static_cast<std::uint32_t>(kTileDataPatchedTile), {bytes.begin(), bytes.end()}});

    const auto animPatch = [&](std::int32_t tile, std::span<const int> offsets, std::uint8_t delay) {
        // Every block patch is built from the unpatched animData, not from earlier patches in this
        // list.
        AnimBlock block = AnimBlock::FromBytes(AnimBlockBytes(animData, tile));
        SetAnimRecord(block, tile, offsets, delay);
        const auto blockBytes = block.ToBytes();
        patches.push_back({kFileIdAnim, static_cast<std::uint32_t>(AnimBlockOf(tile)), {blockBytes.begin(), blockBytes.end()}});
    };
    // Points the spare torch's record at the main torch frames, so it plays the same eight
    // pictures.
    animPatch(kSpareTorchTile, Offsets(kTorchTile - kSpareTorchTile, 8), 1);
    // Reverses the flag: frame k shows flag tile + 7 - k.
    animPatch(kFlagTile, Offsets(7, 8, -1), 1);
    animPatch(kBallTile, Offsets(0, 8), 4);
    // This tile gets an art patch with two colour turns, in addition to any patch the loop above
    // gave it.
    artPatch(kTwicePatchedTile, 2);
    animPatch(kBallTile, Offsets(0, 8), 1);  // the later entry for the block wins

    Bytes out;
    // Layout is a patch count, then one entry per patch, then the payloads in the same order. With
    // n patches, the first payload starts at 4 + n * kVerdataEntrySize, and each later one starts
    // where the previous ended.
    AppendU32LE(out, static_cast<std::uint32_t>(patches.size()));
    std::uint32_t offset = 4 + static_cast<std::uint32_t>(patches.size()) * kVerdataEntrySize;
    for (const Patch& p : patches) {
        const auto length = static_cast<std::uint32_t>(p.data.size());
        const auto entry = VerdataEntry{p.fileId, p.blockId, offset, length, 1}.ToBytes();
        out.insert(out.end(), entry.begin(), entry.end());
        offset += length;
    }
    for (const Patch& p : patches) out.insert(out.end(), p.data.begin(), p.data.end());
    return out;
}

}  // namespace
}  // namespace sample

// Returns the first name from kDataFileNames that already exists in dir, or nothing if none does.
// symlink_status is used so that a dangling link still counts. An error while checking makes that
// name count as absent.
std::optional<std::string> FirstDataFileIn(const std::string& dir) {
    const std::filesystem::path folder(dir);
    for (const char* name : sample::kDataFileNames) {
        std::error_code ec;
        // A link, a folder or anything else under the name counts: `sample` would replace it.
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / name, ec))) return name;
    }
    return std::nullopt;
}

// Builds every file in memory, then writes them as one set. It returns false with a message in
// *error when error is not null. Art, animation data and verdata are built before the encoder
// check, because BuildArt and BuildVerdata both encode pictures. Nothing reaches the disk if any
// picture was refused.
bool WriteSampleDataSet(const std::string& dir, std::string* error, const std::function<void(int, int)>& progress) {
    using namespace sample;
    std::error_code ec;
    const std::filesystem::path folder(dir);
    // An existing folder is not an error here, so ec is set only when the folder cannot be made.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create folder " + dir + ": " + ec.message();
        return false;
    }
    // The list written as fileloc.cfg. The files span points into this string, so it must outlive
    // the WriteFileSet call.
    const std::string config = "ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\nanimdata.mul\n";
    Encoding encoding;
    const ArtFiles art = BuildArt(encoding, progress);
    const Bytes animData = BuildAnimData();
    const Bytes verdata = BuildVerdata(animData, encoding);
    if (encoding.refusedTile) {
        if (error) *error = "the encoder refuses the picture of tile " + std::to_string(*encoding.refusedTile);
        return false;
    }
    // Built after the refusal check because it needs no encoder, which avoids the work when the
    // set will not be written.
    const Bytes tileData = BuildTileData();
    const auto in = [&](const char* name) { return (folder / name).string(); };
    // fileloc.cfg goes last: a folder whose set stopped half-way is never named as one.
    const std::array<FileContent, 6> files{{
        {in("ART.MUL"), art.art},
        {in("ARTIDX.MUL"), art.index},
        {in("TILEDATA.MUL"), tileData},
        {in("VERDATA.MUL"), verdata},
        {in("animdata.mul"), animData},
        {in("fileloc.cfg"), std::span(reinterpret_cast<const std::uint8_t*>(config.data()), config.size())},
    }};
    // WriteFileSet reports which path failed and which files of the set it had already replaced.
    // The message below names them so a half-written folder can be recognised.
    const FileSetResult written = WriteFileSet(files);
    if (written.status == WriteStatus::Written) return true;
    if (error) {
        *error = (written.status == WriteStatus::CannotCreate ? "cannot create " : "cannot write ") + written.failedPath;
        if (written.replaced.empty()) {
            *error += "; no file of the set was written";
        } else {
            *error += "; the set is incomplete: these files were already replaced:";
            for (const std::string& path : written.replaced) *error += " " + path;
        }
    }
    return false;
}

}  // namespace tess
