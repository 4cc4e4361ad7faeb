// veskarn-fuzz-seeds <folder>: writes a seed corpus for every fuzz target
// into <folder>/<target>/, made by the data kit's writers.
#include <array>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "battle/screen/fog_mask.h"
#include "battle/screen/terrain_art.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "base/game_setup.h"
#include "frontend/game_room.h"
#include "base/player_settings.h"
#include "campaign_section_writer.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_installation.h"
#include "demo_sound.h"
#include "fuzz_support.h"
#include "demo_triggers.h"
#include "map_writer.h"
#include "music_writer.h"
#include "engine/paf_lib.h"
#include "net/cryptography_lib.h"
#include "paf_writer.h"
#include "symbol_section_writer.h"
#include "frontend/connections.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "platform/text.h"
#include "research_section_writer.h"
#include "intelligence_section_writer.h"
#include "type_section_writer.h"
#include "command_page_writer.h"
#include "app/save_hooks.h"
#include "save_body_world.h"
#include "save_body_writer.h"
#include "save_header_writer.h"
#include "world/movement/route_table.h"
#include "sound_bank_writer.h"
#include "sprite_bank_writer.h"
#include "tileset_writer.h"
#include "world/player_table.h"
#include "net/lan_frames.h"
#include "frontend/join.h"
#include "world/sight/lista.h"
#include "world/sight/sight_spy.h"
#include "ai/ia.h"
#include "battle/input/unit_groups.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/intel/intelligence.h"
#include "world/map/locations.h"

namespace {

using tBytes = std::vector<uint8_t>;

std::string outFolder;
bool failed = false;

tBytes bytesOf(const std::string& text) { return tBytes(text.begin(), text.end()); }

tBytes withPrefix(uint8_t prefix, const tBytes& rest) {
    tBytes out{prefix};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

template <class T>
tBytes bytesOfRecord(const T& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return tBytes(p, p + sizeof record);
}

tBytes readFile(const std::string& path) {
    tBytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "veskarn-fuzz-seeds: cannot read %s\n", path.c_str());
        failed = true;
        return bytes;
    }
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

void seed(const char* target, const tBytes& bytes) {
    static std::string lastTarget;
    static int number = 0;
    number = lastTarget == target ? number + 1 : 0;
    lastTarget = target;
    const std::string folder = plat::joinPath(outFolder, target);
    const std::string path = plat::joinPath(folder, "seed-" + std::to_string(number));
    std::FILE* file = plat::createDirectories(folder) ? std::fopen(path.c_str(), "wb") : nullptr;
    const bool ok = file && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    if (!file || std::fclose(file) != 0 || !ok) {
        std::fprintf(stderr, "veskarn-fuzz-seeds: cannot write %s\n", path.c_str());
        failed = true;
    }
}

// The sections of a data file image, in directory order.
std::vector<tBytes> sectionsOf(const tBytes& image) {
    ByteReader in(image.data(), image.size());
    const int32_t count = in.i32(0);
    std::vector<tBytes> sections;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t start = in.u32(4 + 36 * size_t(i) + 32);
        const uint32_t end = i + 1 < count ? in.u32(4 + 36 * size_t(i + 1) + 32) : uint32_t(image.size());
        sections.emplace_back(image.begin() + start, image.begin() + end);
    }
    return sections;
}

// The section of a data file image with this tag, empty when there is none.
tBytes sectionTagged(const tBytes& image, const char* tag) {
    ByteReader in(image.data(), image.size());
    const std::vector<tBytes> sections = sectionsOf(image);
    for (size_t i = 0; i < sections.size(); ++i) {
        char stored[33] = {};
        in.bytes(4 + 36 * i, stored, 32);
        if (std::strcmp(stored, tag) == 0) return sections[i];
    }
    return {};
}

tBytes demoImage;

// Small banks and picture lists from the data kit's writers: pages of both
// memories, palette groups, sprites with holes, a raw stream, a background
// page, numbers that follow a bank already loaded.
void spriteBankSeeds() {
    IndexedImage holes{6, 3, {1, -1, -1, 2, 3, 4, -1, -1, -1, -1, -1, 5, 6, 7, 8, 9, -1, 1}};
    SpriteBankWriter plain;
    plain.addPage({8, 8, 2, 1, 0, std::vector<uint16_t>(128, 7)});
    const int group = plain.addPalettes(std::vector<uint16_t>(512, 3));
    plain.addSprite(holes, group);
    plain.addSprite({2, 2, {1, 1, -1, 1}}, -1);
    seed("sprite_bank_fuzz", plain.build());
    SpriteBankWriter following;
    following.setNumberBase(1, 2);
    following.setWantsBackgroundPage(true);
    following.addPage({4, 4, 1, 2, 1, std::vector<uint16_t>(32, 9)});
    const IndexedImage wide{3, 2, {-1, 4, 4, 5, -1, 5}};
    following.addRawSprite(encodeRleStream(wide), 3, 2, following.addPalettes(std::vector<uint16_t>(256, 1)));
    seed("sprite_bank_fuzz", following.build());
    SpriteBankWriter pagesOnly;
    pagesOnly.addPage({16, 2, 1, 1, 0, std::vector<uint16_t>(32, 1)});
    seed("sprite_bank_fuzz", pagesOnly.build());
    seed("sprite_bank_fuzz", buildPictureList({{3, 2, {1, 2, 3, 4, 5, 6}}, {1, 1, {0xF81F}}, {0, 0, {}}}));
    // A palette laid over a stream: a 555 display converts it into the run's count.
    SpriteBankWriter overlap;
    overlap.addRawSprite({0, 0, 0, 0, 2, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 2, 1,
                         overlap.addPalettes(std::vector<uint16_t>(512, 0)));
    tBytes overlapBytes = overlap.build();
    storeLe(overlapBytes.data() + 24, int32_t(520));
    storeLe(overlapBytes.data() + 36, uint32_t(1));
    seed("sprite_bank_fuzz", overlapBytes);
}

// The demo installation's own sections seed the readers of battle data.
void demoSectionSeeds() {
    const struct {
        const char* target;
        const char* tag;
    } readers[] = {
        {"subpalette_fuzz", "[SUBPALETA]"},  {"move_tables_fuzz", "[MOVE]"},
        {"guard_mask_fuzz", "[GUARD_MSK]"},    {"font_section_fuzz", "[FONT_MENU]"},
        {"hotspot_section_fuzz", "[HOT_MENU]"}, {"cursor_anim_fuzz", "[MOUSE_ANIM_MENU]"},
        {"interface_cells_fuzz", "[MAPA_CEL_HUM_1024]"},
        {"menu_info_fuzz", "[MENU_INFO]"}, {"credits_fuzz", "[CREDITS_INFO]"},
        {"market_section_fuzz", "[MARKET]"},
        {"const_table_fuzz", "[CONST_HUM_800]"}, {"hotspot_section_fuzz", "[HOT_HUM_640]"},
        {"battle_interface_fuzz", "[CONST_ROB_1024]"}, {"battle_interface_fuzz", "[HOT_ROB_800]"},
        {"symbol_section_fuzz", "[SIMBOLO_HUM_640]"},
    };
    for (const auto& r : readers) {
        const tBytes section = sectionTagged(demoImage, r.tag);
        if (section.empty()) {
            std::fprintf(stderr, "veskarn-fuzz-seeds: the demo data has no %s\n", r.tag);
            failed = true;
        }
        seed(r.target, section);
    }
}

// Route commands (tag 0) and a saved route table (tag 1).
void routeSeeds() {
    tBytes commands{0};
    const tRouteCommand sent[] = {
        {ROUTE_ADD_POINT, 2, false, 5, 0, 10, 12}, {ROUTE_SET_KIND, 2, true, 5, 2, 0, 0},
        {ROUTE_REMOVE_LAST, 2, false, 5, 0, 0, 0}, {ROUTE_CLEAR, 7, false, 11, 0, 0, 0},
    };
    for (const tRouteCommand& c : sent) {
        uint8_t bytes[kRouteCommandBytes];
        encodeRouteCommand(c, bytes);
        commands.insert(commands.end(), bytes, bytes + kRouteCommandBytes);
    }
    seed("route_command_fuzz", commands);
    cRouteTable table;
    table.addPoint(1, 2, 30, 40);
    table.addPoint(1, 2, 31, 41);
    table.setKind(1, 2, 1);
    tBytes saved{1};
    table.save(saved);
    seed("route_command_fuzz", saved);
}

// A block without computer players, and one with a player whose script
// module has filed two requests.
void computerPlayerSeeds() {
    auto ai = std::make_unique<cIA>();
    ai->init();
    tBytes bytes;
    ai->save(bytes);
    seed("ia_saved_fuzz", bytes);
    ai->dataIA[2].agLev = IALEVEL_AGGRESSIVE_EXP;
    ai->numIa = 1;
    ai->curIa = 2;
    tIaStep request{};
    request.request = IAREQ_BUILD;
    request.tipo = 37;
    request.num = 2;
    ai->addRequest(2, IAMOD_SCRIPT, request);
    request.num = 1;
    ai->addRequest(2, IAMOD_SCRIPT, request);
    ai->save(bytes);
    seed("ia_saved_fuzz", bytes);
}

void savedStateSeeds() {
    // The empty state, and one whose lists fill a node and a half.
    seed("lista_saved_fuzz", {});
    auto listed = std::make_unique<cLista>();
    for (uint16_t id : {7, 9, 11, 13, 15}) listed->listInsert(listed->mapaGuard[3], id);
    listed->listInsert(listed->listaGuard[2], 30);
    listed->guardBest[2] = 30;
    seed("lista_saved_fuzz", listaInputOf(listed->save()));
    cSightSpy spy;
    spy.grant(0, 1, 5);
    spy.grant(2, 3, 900);
    seed("sight_spy_saved_fuzz", spy.save());
    seed("sight_spy_saved_fuzz", cSightSpy().save());
    for (uint8_t players = 0; players < 4; ++players) seed("saved_players_fuzz", {players, 0, 0, 1, 2, 3});
    computerPlayerSeeds();
}

void dataFileAndSettingsSeeds() {
    const std::string demo = plat::joinPath(outFolder, "demo-installation");
    std::string error;
    if (!writeDemoInstallation(demo, error)) {
        std::fprintf(stderr, "veskarn-fuzz-seeds: %s\n", error.c_str());
        failed = true;
        return;
    }
    const tBytes image = readFile(plat::joinPath(demo, "Veskarn.dat"));
    demoImage = image;
    // The directory is what the reader walks: a few sections named like the
    // demo's stand in for its 24 MB.
    DataFileWriter named;
    for (const char* tag : {"[STRING]", "[INFOTIPO]", "[RESEARCH]", "[RESEARCH_BUTTON]"})
        named.addSection(tag, tBytes(std::strlen(tag), uint8_t(tag[1])));
    for (uint8_t tag = 0; tag < 4; ++tag) seed("data_file_fuzz", withPrefix(tag, named.image()));
    DataFileWriter small;
    small.addSection("[A]", {1, 2, 3});
    small.addSection("[B]", {});
    small.addSection("[C]", {4});
    for (uint8_t tag = 8; tag < 11; ++tag) seed("data_file_fuzz", withPrefix(tag, small.image()));

    const tBytes settings = readFile(plat::joinPath(demo, "registry.ini"));
    seed("settings_fuzz", settings);
    seed("settings_fuzz", withPrefix(1, settings));
    const std::string userFile = plat::joinPath(demo, "user.ini");
    plat::SettingsKey key;
    if (key.open(plat::SettingsScope::User, "SOFTWARE\\Marvolden\\Veskarn", true, userFile)) {
        key.writeString("Player", "N\xE9o \"quoted\"\\\n");
        key.writeDword("AppLanguage", 2);
    }
    seed("settings_fuzz", withPrefix(1, readFile(userFile)));
}

void tableSeeds() {
    seed("string_table_fuzz", buildStringSection({"Veskarn", "", "Gr\xF6\xDF" "e", "%s %d"}));
    seed("string_table_fuzz", buildStringSection({}));
    DataFileWriter strings;
    addDemoStrings(strings);
    seed("string_table_fuzz", sectionsOf(strings.image()).at(0));
    seed("const_table_fuzz", buildConstSection({0, 1, -1, 640, 480, 0x7FFF0001}));
    seed("const_table_fuzz", buildConstSection({}));
    // Help texts: plain, highlighted across a line break, long enough for five lines.
    seed("help_tips_fuzz", bytesOf("The \3minimap\3 shows the whole battlefield."));
    std::string longHelp;
    for (int i = 0; i < 60; ++i) longHelp += i == 20 ? "\3two words\3 " : "word ";
    seed("help_tips_fuzz", bytesOf(longHelp));
    // A later record taking a type and a button over, and records without sprites.
    seed("symbol_section_fuzz", buildSymbolSection({{1, 10, 0, 11, 0, 12}, {0, 20, 5, 21, 40, -1},
                                                    {0, -1, 5, -1, 41, 22}, {0, 23, 5, 24, 40, 25}}));
    seed("symbol_section_fuzz", buildSymbolSection({}));
}

void typeSeeds() {
    TypeSectionWriter writer;
    tTypeInfo unit = makeTypeRecord();
    unit.picHeight = 3;
    writer.add(0, unit, rectClickShape(4, 3));
    tTypeInfo building = makeTypeRecord();
    building.kind = TYPEKIND_BUILDING;
    building.picHeight = 2;
    building.cellPieces[0] = {1, uint16_t(writer.addFrameRow(tTypeFrameRow{}))};
    writer.add(12, building, rectClickShape(8, 2));
    tTypeInfo tree = makeTypeRecord();
    tree.kind = TYPEKIND_OTHER;
    writer.add(224, tree);
    seed("type_section_fuzz", withPrefix(0, writer.build()));
    seed("type_section_fuzz", withPrefix(1, writer.build()));
    // A dead-tree list and a decoration's effects, and a building with a
    // shadow piece, in place of the demo's 119 KB of records.
    TypeSectionWriter more;
    tTypeInfo livingTree = makeTypeRecord();
    livingTree.kind = TYPEKIND_OTHER;
    livingTree.setU8At(889, 2);
    livingTree.setU16At(881, 244);
    livingTree.setU16At(883, 245);
    more.add(230, livingTree);
    tTypeInfo decoration = makeTypeRecord();
    decoration.kind = TYPEKIND_OTHER;
    decoration.setU16At(880, 70);
    decoration.setU16At(882, 71);
    more.add(300, decoration);
    tTypeInfo shadowed = makeTypeRecord();
    shadowed.kind = TYPEKIND_BUILDING;
    shadowed.picHeight = 1;
    const uint16_t row = uint16_t(more.addFrameRow(tTypeFrameRow{}));
    shadowed.cellPieces[1] = {2, row};
    shadowed.cellShadows[1] = {3, row};
    more.add(40, shadowed, rectClickShape(2, 1));
    seed("type_section_fuzz", withPrefix(1, more.build()));
}

void commandPageSeeds() {
    CommandPageWriter writer;
    writer.add({0, {std::vector<uint16_t>{17, 18, 19}, {139}, {}, {34, 35}}});
    writer.add({383, {std::vector<uint16_t>{17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 495}, {}, {}, {}}});
    seed("command_pages_fuzz", writer.build());
    CommandPageWriter demo;
    for (const tCommandPagesDef& def : demoCommandPages()) demo.add(def);
    seed("command_pages_fuzz", demo.build());
}

void intelligenceSeeds() {
    seed("intelligence_section_fuzz", buildIntelligenceSection(demoIntelligenceTuning()));
    seed("intelligence_section_fuzz", buildIntelligenceSection(demoIntelligenceTuning(), 11));
}

void researchSeeds() {
    ResearchSectionWriter writer;
    writer.add({"Base", "base", "", 0, 0, {}, 0, 0, 0, {}, RSF_ALLOWED | RSF_COMPLETED});
    writer.add({"Armour", "armour", "third", 500, 40, {0}, 3, 10, 0, {1, 2}, RSF_ALLOWED});
    writer.add({"Lasers", "lasers", "", 900, 60, {0, 1}, 5, 20, 1, {30}, 0});
    seed("research_section_fuzz", writer.build());
    seed("research_button_fuzz", buildResearchButtonSection({{1}, {}, {1, 2, 3, 4, 5}, {2, 1}}));
    DataFileWriter research;
    addDemoResearch(research);
    const std::vector<tBytes> sections = sectionsOf(research.image());
    seed("research_section_fuzz", sections.at(0));
    seed("research_button_fuzz", sections.at(1));

    // The slot table of a battle under way.
    cResearchTree& tree = demoResearchTree();
    for (int32_t r = 1; r + 1 < tree.researchCount(); r += 3) {
        tree.setProgress(r, (tree.record(r)->price << 16) / 2, 0);
        tree.completeResearch(r + 1, 1);
    }
    const auto* slots = reinterpret_cast<const uint8_t*>(tree.slotTable());
    seed("research_slots_fuzz", tBytes(slots, slots + kResearchSlotTableSize));
}

tPlayerInfo playerRecord(int32_t kind, int32_t side, const char* name) {
    tPlayerInfo info{};
    info.kind = kind;
    info.side = side;
    info.colour = side * 4;
    info.credits = 5000;
    info.startX = 20 + 200 * side;
    info.startY = 30;
    for (int32_t q = 0; q < kMaxPlayers; ++q) info.stance[q] = STATUS_ALLY;
    std::strcpy(info.name, name);
    std::strcpy(info.briefingText, "Hold the ridge.");
    return info;
}

void playerSeeds() {
    const tPlayerInfo human = playerRecord(PLKIND_HUMAN, 0, "Aster");
    const tPlayerInfo computer = playerRecord(PLKIND_COMPUTER, 1, "");
    tBytes encoded(kPlayerInfoSize);
    encodePlayerInfo(human, encoded.data());
    seed("player_info_fuzz", encoded);

    tGameSetup setup{};
    std::strcpy(setup.mapFile, "Maps/ridge.map");
    setup.singlePlayer = 1;
    setup.pauseRule = 2;
    setup.localId = 7;
    setup.slotCount = 2;
    setup.slots[0] = tPlayerSlot{7, "Aster", 0, 0, uint8_t(PLKIND_HUMAN)};
    setup.slots[1] = tPlayerSlot{0, "", 1, 1, uint8_t(PLKIND_COMPUTER)};
    for (uint8_t gameType : {0, 2}) {
        setup.gameType = gameType;
        tBytes bytes = bytesOfRecord(setup);
        bytes.push_back(2);
        for (const tPlayerInfo* info : {&human, &computer}) {
            encodePlayerInfo(*info, encoded.data());
            bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        }
        seed("game_setup_fuzz", bytes);
    }
}

void objectSeeds() {
    tObject unit{};
    unit.setType(3);
    unit.player = 1;
    unit.mainPart = kNoMainPart;
    unit.hp = 120;
    unit.trigGroup = kNoTrigGroup;
    unit.variant = kNoHero;
    unit.group = kNoUnitGroup;
    unit.order = tOrder{ORDEM_ATTACK, 10, 12, 5, 255};
    tBytes record(kObjectRecordBytes);
    writeObjectRecord(unit, record.data());
    seed("object_record_fuzz", withPrefix(0, record));
    tObject effect{};
    effect.setType(64);
    effect.state = kFirstEffectState;
    effect.set<uint16_t>(OFS_FX_SOURCE, 5);
    effect.set<uint16_t>(OFS_FX_TARGET, 9);
    writeObjectRecord(effect, record.data());
    seed("object_record_fuzz", withPrefix(1, record));

    cObjectLists lists;
    tBytes saved(cObjectLists::kSavedBytes);
    lists.save(saved.data());
    seed("object_lists_fuzz", saved);
    for (int i = 0; i < 40; ++i) lists.allocUnit();
    for (int i = 0; i < 10; ++i) lists.allocFx();
    for (int id = 3; id < 30; id += 4) lists.freeUnit(id);
    lists.beginUnitWalk();
    lists.nextUnit();
    lists.save(saved.data());
    tBytes withOps = saved;
    for (uint8_t op : {0, 1, 64, 128, 129, 200, 2, 65}) withOps.push_back(op);
    seed("object_lists_fuzz", withOps);
}

void textSeeds() {
    seed("ring_queue_fuzz", {16, 2, 4, 'a', 8, 'b', 2, 0, 12, 'c', 3, 1, 252, 0});
    seed("ring_queue_fuzz", {200, 5, 252, 1, 248, 2, 244, 3, 2, 0, 240, 4, 7, 9});
    seed("tokenize_fuzz", bytesOf(std::string("\x02 ,") + "unit \"two words\" ,,x 12 "));
    seed("tokenize_fuzz", bytesOf(std::string("\x01=") + "pathApp=\"/opt/veskarn\"=="));
    seed("tokenize_fuzz", bytesOf(std::string("\x00") + "\"open"));
    seed("utf8_fuzz", bytesOf(plat::latin1ToUtf8("Gr\xF6\xDF" "e \xC4rger")));
    seed("utf8_fuzz", bytesOf("\xE2\x82\xAC \xF0\x9F\x98\x80 \xED\xA0\x80 \xC0\xAF \xF4\x90\x80\x80"));
    for (const char* name : {"Player", "player", "..", "a/b", "MAPS", "Save 1.sav", "back\\slash"})
        seed("plain_name_fuzz", bytesOf(name));
}

void mapSeeds() {
    const CampaignSectionParts campaigns = demoCampaigns();
    for (const PackedMapParts& map : campaigns.maps) seed("map_header_fuzz", map.bytes);
    MapFileParts wide{makeMapHeader(256, 3), {}, {}, {}};
    wide.header.title[0] = 0;
    wide.header.voiceTableOffset = kMapHeaderSize;
    for (int32_t p = 0; p < 8; ++p) wide.players.push_back(makeMapPlayer(p, p % 3, p % 2, p, 1));
    seed("map_header_fuzz", buildMapFile(wide));
    seed("campaign_lists_fuzz", buildCampaignSection(campaigns));
    seed("campaign_lists_fuzz", buildCampaignSection(CampaignSectionParts{}));
    tPlayerSettings settings;
    defaultPlayerSettings(settings);
    seed("player_settings_fuzz", bytesOfRecord(settings));
    settings.progress[1][3] = tCampaignProgress{CAMPAIGN_OPEN, 0x8001};
    settings.baudRate = 256000;
    settings.resolution = 2;
    seed("player_settings_fuzz", bytesOfRecord(settings));
}

// Films for both PAF roads, each a few kilobytes: one with every chunk type
// and its subtitles, one of bare frames, one that ends on a chunk too large,
// one cut short, and (for the file road) one long enough to wrap its ring.
void filmSeeds() {
    const PafBlock paint{1, 0, {1}};
    const tBytes frame = encodePafBlocks({paint, PafBlock{15, 0, {}}, paint, paint, paint, paint});
    PafFileWriter full(16, 8, 15);
    full.setAudio(8, 64, 1);
    full.setSubtitleLanguages(2);
    full.addPalette(tBytes(4096 * 3, 0x40));
    full.addAudio(0, tBytes(64, 1));
    full.addSubtitle(0, 2, "Hello");
    full.addSubtitle(1, 2, "Ola");
    for (int f = 0; f < 4; ++f) {
        full.addFrame(f == 2 ? encodeUnchangedPafFrame() : frame);
        full.addAudio(0, tBytes(64, uint8_t(f)));
    }
    PafFileWriter bare(8, 4, 30);
    for (int f = 0; f < 3; ++f) bare.addFrame(frame);
    tBytes oversized = bare.bytes();
    setPafHeaderField(oversized, PAF_LARGEST_CHUNK, 16);
    const tBytes whole = bare.bytes();
    const tBytes cut(whole.begin(), whole.end() - 5);
    for (const char* target : {"paf_film_fuzz", "paf_file_fuzz"}) {
        for (const tBytes& film : {full.bytes(), whole, oversized, cut}) seed(target, film);
    }
    // 38 KB of 3 KB frames through a ring of 32 KB: chunks wrap its end.
    PafFileWriter wrapping(64, 32, 120);
    const tBytes large = encodePafBlocks(std::vector<PafBlock>(128, PafBlock{14, 0, std::vector<uint16_t>(16, 3)}));
    for (int f = 0; f < 12; ++f) wrapping.addFrame(large);
    wrapping.setPreBuffer(8192);
    seed("paf_file_fuzz", wrapping.bytes());
    // The same through a ring of one read block, which is read only once.
    wrapping.setPreBuffer(0);
    seed("paf_file_fuzz", wrapping.bytes());
}

}  // namespace

// One message of the protocol fuzz target: {sender, receiver, u16 length, bytes}.
void appendMessage(tBytes& out, uint8_t sender, uint8_t receiver, const tBytes& message) {
    out.push_back(sender);
    out.push_back(receiver);
    uint8_t length[2];
    storeLe(length, uint16_t(message.size()));
    out.insert(out.end(), length, length + 2);
    out.insert(out.end(), message.begin(), message.end());
}

tBytes le32(int32_t value) {
    tBytes out(4);
    storeLe(out.data(), uint32_t(value));
    return out;
}

tBytes joined(std::initializer_list<tBytes> parts) {
    tBytes out;
    for (const tBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void protocolSeeds() {
    // A turn packet of turns 1 and 2 from the host to a client, a block from a
    // client to the host, a chat, a latency table, a resend request and a
    // client's checksum of turn 1 to the host and to another client.
    const tBytes turn1 = joined({le32(1), le32(0), {1, 1, 4, 0, 'a', 'b', 'c', 'd'}});
    const tBytes turn2 = joined({le32(2), le32(0), {2, 0, 2, 0, 'x', 'y', 2, 0, 0}});
    tBytes session;
    appendMessage(session, 0, 1, joined({le32(2), turn1, turn2}));
    appendMessage(session, 2, 0, joined({le32(0), {0, 0, 0, 9, 9, 9}}));
    appendMessage(session, 2, 2, joined({le32(-12), {'h', 'i'}}));
    appendMessage(session, 0, 2, joined({le32(-19), tBytes(12, 1)}));
    appendMessage(session, 1, 0, joined({le32(-10), le32(1)}));
    appendMessage(session, 1, 0, joined({le32(-20), le32(1), le32(77)}));
    appendMessage(session, 1, 2, joined({le32(-20), le32(1), le32(78)}));
    seed("protocol_turns_fuzz", session);
    tBytes leaving;
    appendMessage(leaving, 0, 1, joined({le32(-13), {2}}));
    appendMessage(leaving, 3, 1, le32(-14));
    appendMessage(leaving, 3, 0, joined({le32(5), le32(3)}));
    seed("protocol_turns_fuzz", leaving);
    // The host vanishes; the clients report their last turns, a player that
    // was not elected claims the host role before the elected one does, and
    // time runs past the election. (Sender selector 5 is player 4.)
    const tBytes hostVanishes = {0xF0, 0, 0, 0};
    const tBytes timePasses = {0xF2, 0, 0xB8, 0x0B};  // 3,000 ms
    tBytes election = hostVanishes;
    for (uint8_t reporter : {1, 2, 5})
        for (uint8_t receiver : {1, 2, 3})
            appendMessage(election, reporter, receiver, joined({le32(-15), le32(3)}));
    appendMessage(election, 5, 2, joined({le32(-16), {0, 1, 1, 1}}));
    appendMessage(election, 1, 2, joined({le32(-16), {0, 1, 1, 1}}));
    election.insert(election.end(), timePasses.begin(), timePasses.end());
    seed("protocol_turns_fuzz", election);
    tBytes alone = hostVanishes;
    alone.insert(alone.end(), timePasses.begin(), timePasses.end());
    appendMessage(alone, 2, 1, joined({le32(-16), {1, 1, 1, 1}}));
    seed("protocol_turns_fuzz", alone);

    uint8_t order[kCommandBufferBytes];
    const uint16_t ids[3] = {7, 8, 9};
    const tOrder move{ORDEM_MOVE, 10, 12, 0, PATH_NONE};
    seed("command_messages_fuzz", tBytes(order, order + encodeOrderMsg(move, senderByteOf(2, 1), ids, 3, false, order)));
    seed("command_messages_fuzz", tBytes(order, order + encodeOrderMsg(move, senderByteOf(0, 0), ids, 0, true, order)));
    seed("command_messages_fuzz", {CMD_CHAT, 0xFF, 0x01, 'g', 'g', 0});
    seed("command_messages_fuzz", {CMD_RESEARCH, 0x01, 5, 0, 30, 0, 1, 0, 0, 0});
    seed("command_messages_fuzz", {CMD_SAVE, 's', 'a', 'v', 'e', 0});
    tBatInfo info;
    resetBatInfo(info);
    tBytes saved(kBatInfoBytes);
    writeBatInfo(info, saved.data());
    seed("command_messages_fuzz", saved);
    const char wrapped[] = "\x40Hold the \x03northern ford\x03 until\tthe column\r\nreaches it";
    seed("message_box_wrap_fuzz", tBytes(wrapped, wrapped + sizeof wrapped - 1));
}

// One record of the file-transfer target: {receiver, sender, u16 length, bytes}.
void fileTransferSeeds() {
    tBytes genuine;  // the two transfers alone
    seed("file_transfer_fuzz", genuine);
    tBytes mixed;
    // To the receiver (1) from the source (0 selects id 1): a size and a block.
    appendMessage(mixed, 1, 0, joined({le32(-2), le32(300)}));
    appendMessage(mixed, 1, 0, joined({le32(-4), le32(1), tBytes(256, 7)}));
    // To the sender (0) from the bare player (2 selects id 3): request, ready, ack, cancel.
    appendMessage(mixed, 0, 2, le32(-1));
    appendMessage(mixed, 0, 2, le32(-3));
    appendMessage(mixed, 0, 2, joined({le32(-5), le32(0)}));
    appendMessage(mixed, 0, 2, le32(-6));
    seed("file_transfer_fuzz", mixed);
    // Blocks lost: time passes past the resends and the time-out; the
    // receiver starts over and a player vanishes.
    tBytes waiting = {0xF0, 0, 0x3F, 0x9C, 0xF2, 0, 0, 0, 0xF1, 1, 0, 0, 0xF0, 0, 0x10, 0x27};
    seed("file_transfer_fuzz", waiting);
    // Mid-file, the receiver leaves with the named notice.
    tBytes named = {0xF0, 0, 0x64, 0, 0xF5, 1, 0, 0, 0xF0, 0, 0x10, 0x27};
    seed("file_transfer_fuzz", named);
}

// Unit orders of every code, eight to a seed, given to units and buildings of
// the fuzzed battle (ids 1..48) with targets among them.
void orderSeeds() {
    for (int first = 0; first < 64; first += 8) {
        tBytes records;
        for (int code = first; code < first + 8; ++code) {
            const uint16_t unit = uint16_t(1 + (code * 5) % 48);
            const tOrder order{uint8_t(code), uint8_t(2 + code % 60), uint8_t(2 + (code * 3) % 60),
                               uint16_t(1 + (code * 7) % 48), PATH_NONE};
            uint8_t bytes[2 + kOrderBytes];
            storeLe(bytes, unit);
            writeOrder(order, bytes + 2);
            records.insert(records.end(), bytes, bytes + sizeof bytes);
        }
        seed("order_validation_fuzz", records);
    }
}

// Two tiles on one palette, and fog masks that share two 24 x 24 masks, in
// place of the demo's 11 KB and 148 KB.
void terrainSeeds() {
    tTilesetParts tiles;
    tiles.tiles = {{0, 0, 10, 20, 30}, {uint32_t(kTerrainTileBytes), 0, 40, 50, 60}};
    std::array<uint8_t, 768> palette{};
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i);
    tiles.palettes = {palette};
    tiles.pixels.resize(2 * size_t(kTerrainTileBytes));
    for (size_t i = 0; i < tiles.pixels.size(); ++i) tiles.pixels[i] = uint8_t(i * 7);
    seed("terrain_art_fuzz", buildTerrainSection(tiles));
    tFogMaskParts masks;
    masks.data.resize(2 * size_t(kFogMaskBytes));
    for (size_t i = 0; i < masks.data.size(); ++i) masks.data[i] = uint8_t(i % (kFogMaskMaxLevel + 1));
    for (int k = 0; k < kFogMaskCount; ++k) masks.offsets.push_back(k % 2 ? uint32_t(kFogMaskBytes) : 0);
    seed("terrain_art_fuzz", buildFogMaskSection(masks));
}

// Maps of three players for the map body target (a game-type byte first): a
// skirmish map with objects and markers, and a scenario with the demo
// outpost's locations and every family of condition and action.
void mapBodySeeds() {
    auto mapOf = [](const MapBody& body, int32_t side) {
        MapFileParts map{makeMapHeader(side, side), {}, {}, {}};
        for (int32_t p = 0; p < 3; ++p)
            map.players.push_back(makeMapPlayer(p, p == 0 ? PLKIND_HUMAN : PLKIND_COMPUTER, p % 2, 2 + 3 * p, 3));
        setMapBody(map, body);
        return buildMapFile(map);
    };
    MapBody skirmish;
    skirmish.objects = {makeMapObject(0, 3, 2, 2), makeMapObject(1, 14, 5, 5), makeMapObject(2, 30, 6, 1, 40)};
    skirmish.markers = {makeMapObject(1, 137, 4, 4)};
    seed("map_body_fuzz", withPrefix(1, mapOf(skirmish, 8)));
    MapBody scenario = skirmish;
    scenario.scenario = true;
    addOutpostRules(scenario);
    seed("map_body_fuzz", withPrefix(0, mapOf(scenario, 40)));
}

// Music indexes, sound banks, voice-clip tables and frame payloads, each a
// few hundred bytes.
void soundAndFrameSeeds() {
    seed("music_index_fuzz", buildMusicSection({tBytes(16, 1), tBytes(64, 2), {}}));
    seed("music_index_fuzz", buildMusicSection({}));

    SoundBankWriter bank;
    bank.runtimeFill = 0xA5A5A5A5;
    bank.sounds = {{2, 120, 0, 1, 0, tBytes(40, 0x80)}, {1, 0, 3, 9, 1, tBytes(24, 0x70)}};
    bank.sets = {{{1, 64}, {3, 32}}, {{8, 16}}};
    seed("sound_bank_fuzz", bank.section());
    bank.bits = 16;
    bank.rate = 11025;
    bank.sounds[1].pcm.push_back(0);
    bank.sets.clear();
    seed("sound_bank_fuzz", bank.section());

    // Map start 4, the table 4 bytes after it, the clips' bytes behind it.
    const int32_t clipsAt = 4 + 4 + 2 * 184;
    tBytes voices = {4, 3};
    const tBytes table = buildVoiceTable({{"hail", 100, clipsAt}, {"farewell.wav", 50, clipsAt + 100}});
    voices.insert(voices.end(), table.begin(), table.end());
    voices.resize(voices.size() + 150, 0x80);
    seed("voice_table_fuzz", voices);
    seed("voice_table_fuzz", {0, 0, 0, 0, 0, 0});

    // A 16 x 16 picture of every opcode and a skip, and one block unchanged.
    const size_t colours[15] = {0, 1, 4, 3, 3, 3, 7, 7, 7, 7, 10, 10, 10, 10, 16};
    std::vector<PafBlock> blocks;
    for (uint8_t op = 0; op < 15; ++op) blocks.push_back({op, 0, std::vector<uint16_t>(colours[op], op)});
    blocks.push_back({15, 0, {}});
    seed("paf_frame_fuzz", withPrefix(3, withPrefix(3, encodePafBlocks(blocks))));
    seed("paf_frame_fuzz", withPrefix(0, withPrefix(0, encodeUnchangedPafFrame())));
}

// The remembered buildings' saved form: none, and a seen building and a
// ghost on one row.
// The battle state's blocks as fresh objects save them, block by block in
// the fuzz target's order (the guard map and the routes have targets of their
// own, the movement grid's whole map would only slow the fuzzer: a 2 x 2 one).
template <class T>
tBytes blockOf(const T& owner) {
    cSaveBody body;
    owner.saveBlock(body);
    return body.bytes.data();
}

void stateBlockSeeds() {
    auto intel = std::make_unique<cIntelligence>();
    auto research = std::make_unique<cResearchTree>();
    cPowerGrid power;
    power.init();
    cUnitGroups groups;
    const uint16_t ids[2] = {5, 9};
    groups.assign(ids, 2, 3, 4);
    cLocations locations;
    locations.loc[1] = {2, 2, 8, 9};
    seed("state_blocks_fuzz", withPrefix(0, blockOf(cMarket())));
    seed("state_blocks_fuzz", withPrefix(1, blockOf(*intel)));
    seed("state_blocks_fuzz", withPrefix(2, blockOf(*research)));
    seed("state_blocks_fuzz", {3, 0, 0, 0, 0});
    seed("state_blocks_fuzz", withPrefix(4, blockOf(groups)));
    seed("state_blocks_fuzz", withPrefix(5, blockOf(power)));
    seed("state_blocks_fuzz", withPrefix(6, blockOf(cEconomy())));
    seed("state_blocks_fuzz", withPrefix(7, blockOf(cMaintenance())));
    seed("state_blocks_fuzz", withPrefix(8, blockOf(cSightSpy())));
    ByteBuffer move;
    move.i32(2), move.i32(2);
    for (int row = 0; row < 4; ++row) move.u8(0), move.u8(0), move.u8(1), move.u8(1);
    move.i32(1), move.i32(1), move.u16(7), move.i32(1), move.u8(1), move.u8(1), move.u16(0);
    move.zeros(1024 + 4);
    seed("state_blocks_fuzz", withPrefix(11, move.data()));
    seed("state_blocks_fuzz", withPrefix(13, blockOf(locations)));
}

void rememberedSeeds() {
    seed("remembered_buildings_fuzz", {0, 0, 0, 0});
    tBytes saved(4 + 2 * 165, 0);
    storeLe<int32_t>(saved.data(), 2);
    const struct {
        uint8_t owner, ghost;
        uint16_t type, id;
        uint8_t x, seen;
    } entries[2] = {{1, 0, 20, 15, 5, 1}, {2, 1, 255, 0, 9, 0}};
    for (size_t e = 0; e < 2; ++e) {
        uint8_t* at = saved.data() + 4 + 165 * e;
        storeLe<int32_t>(at + 142, 2);
        at[146] = entries[e].owner, at[147] = entries[e].ghost;
        storeLe<uint16_t>(at + 148, entries[e].type);
        storeLe<uint16_t>(at + 151, entries[e].id);
        at[157] = entries[e].x, at[158] = 3, at[162] = entries[e].seen, at[163] = 7;
    }
    seed("remembered_buildings_fuzz", saved);
}

// A multiplayer save of two humans and a computer, and a single-player one.
void saveHeaderSeeds() {
    tGameSetup setup{};
    tMapInfo map{};
    setup.randomSeed = 2330247;
    setup.slotCount = 3;
    std::snprintf(setup.slots[0].name, sizeof setup.slots[0].name, "Player");
    std::snprintf(setup.slots[1].name, sizeof setup.slots[1].name, "Other");
    setup.slots[1].mapPlayer = 1, setup.slots[1].netId = 7;
    setup.slots[2].mapPlayer = 2, setup.slots[2].kind = PLKIND_COMPUTER;
    seed("save_header_fuzz", buildSaveFile(makeSaveHeader("Two of us", setup, map)));
    setup.singlePlayer = 1, setup.slotCount = 1;
    seed("save_header_fuzz", buildSaveFile(makeSaveHeader("Alone", setup, map), 16));
    // Edits of the body target's saves (save_body_world.h): none to either
    // (every block's check runs over the battle's save); the battle's save
    // cut off halfway, the header's body size following it; and a few bytes
    // written into the middle of each.
    seed("save_body_fuzz", tBytes{0});
    seed("save_body_fuzz", tBytes{2});
    const uint32_t half = uint32_t(saveBodyBattleSave().size() / 2);
    const uint8_t at[3] = {uint8_t(half), uint8_t(half >> 8), uint8_t(half >> 16)};
    seed("save_body_fuzz", tBytes{1, 3, at[0], at[1], at[2], 0});
    tBytes written{0};
    for (int k = 0; k < 6; ++k) {
        const tBytes edit = {0, at[0], uint8_t(at[1] + 16 * k), at[2], 4, 0xFF, 0x7F, 0, 0x80};
        written.insert(written.end(), edit.begin(), edit.end());
    }
    seed("save_body_fuzz", written);
    written[0] = 2;
    seed("save_body_fuzz", written);
}

// Public-key blobs of keys made here, as the service's server sends them:
// two lengths, and one with the rest of its message after the modulus.
void keyBlobSeeds() {
    for (const int bits : {512, 1024}) {
        plat::RsaKey key;
        if (!key.generate(bits, 65537)) {
            std::fputs("veskarn-fuzz-seeds: cannot make an RSA key\n", stderr);
            failed = true;
            return;
        }
        tBytes blob = publicKeyBlobOf(key);
        seed("key_import_fuzz", blob);
        blob.insert(blob.end(), 8, 0x11);
        seed("key_import_fuzz", blob);
    }
}

// Typed lines and received chat for the console and chat targets: the first
// byte of a console seed chooses the game and the edit result.
void chatSeeds() {
    for (const char* text : {"#debug net", "#GLASS HEN BLUES", "#11 hello", "hello all", "/msg Ola hi", "#PING ON"})
        seed("run_console_line_fuzz", withPrefix(0x01, bytesOf(text)));
    seed("run_console_line_fuzz", withPrefix(0x00, bytesOf("#OPEN SKY RIVERS")));
    for (const char* text : {"#12 twelve", "#1word", "#9", "#10   padded"}) seed("store_chat_macro_fuzz", bytesOf(text));
    tBytes chat{0x01, 0x00};
    chat.insert(chat.end(), 32, 'N');
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi";
    chat.insert(chat.end(), words.begin(), words.end());
    seed("echo_chat_line_fuzz", chat);
    for (const char* text : {"/msg Ola hello there", "/w Ola", "/tell Ola a\nb", "/WHISPER  Ola  spaced "})
        seed("send_online_message_fuzz", bytesOf(text));
}

// The online client's datagrams in their plain forms: byte 0 picks the
// state, then a server message, a login answer, game data and a ping.
void ravixSeeds() {
    tBytes list = {0x90, 0, 0, 0, 0, 0x03, 0x20, 2, 0, 1, 0, 0, 0};
    list.resize(1 + 12 + 54, 0);
    std::memcpy(list.data() + 13, "other", 5);
    list[13 + 52] = 1;
    seed("ravix_server_datagram_fuzz", list);
    seed("ravix_server_datagram_fuzz", {0x05, 0x00, 0xFF, 0xFF, 0xFF});  // -256 while logging out
    tBytes done = {0x8C, 0, 0, 0, 0, 0x00, 0x40, 1, 0};
    seed("ravix_server_datagram_fuzz", done);
    seed("ravix_peer_datagram_fuzz", {0x00, 0x01, 0x00, 'h', 'i'});
    seed("ravix_peer_datagram_fuzz", {0x00, 0x00, 0x00, 'u'});
    seed("ravix_peer_datagram_fuzz", {0x01, 0x00, 0xFE, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
    tBytes hello(1 + 36, 0);
    hello[0] = 1;
    storeLe<int32_t>(hello.data() + 1, -514);
    std::memcpy(hello.data() + 5, "peer", 4);
    seed("ravix_peer_datagram_fuzz", hello);
}

// Session enumeration records with packed names, and online events of the
// kinds the menu shows.
void connectionSeeds() {
    tSessionEntry entries[2] = {};
    packSessionName("Evening game", "Ann", "Duel", entries[0].name);
    packSessionName("", "Bob", "A long map title", entries[1].name);
    entries[0].players = 1, entries[0].maxPlayers = 4, entries[0].status = 0x0100;
    entries[1].players = 2, entries[1].maxPlayers = 2, entries[1].status = 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(entries);
    seed("session_rows_fuzz", tBytes(bytes, bytes + sizeof entries));
    std::vector<tRavixEvent> events(4);
    std::memset(events.data(), 0, events.size() * sizeof(tRavixEvent));
    events[0].code = 18, std::strcpy(reinterpret_cast<char*>(events[0].body), "Admin");
    std::strcpy(reinterpret_cast<char*>(events[0].body) + 32, "<Ann> hello");
    events[1].code = 25, events[1].body[0] = 2, std::strcpy(reinterpret_cast<char*>(events[1].body) + 4, "Lounge");
    events[2].code = 34, events[2].body[0] = 1, std::strcpy(reinterpret_cast<char*>(events[2].body) + 4, "Ann");
    events[3].code = 1;
    tBytes input = {6, 26};
    const auto* raw = reinterpret_cast<const uint8_t*>(events.data());
    input.insert(input.end(), raw, raw + events.size() * sizeof(tRavixEvent));
    seed("online_events_fuzz", input);
}

// The host's answers to a joining machine: a new game, a saved one, a co-op track.
void joinSeeds() {
    joinwire::tJoinReply reply;
    std::snprintf(reply.mapName, sizeof reply.mapName, "ARENA.MAP");
    for (int k = 0; k < 16; ++k) reply.mapId[k] = uint8_t(k + 1);
    tBytes bytes(joinwire::kJoinReplyBytes);
    joinwire::encodeJoinReply(reply, bytes.data());
    seed("join_reply_fuzz", bytes);
    std::snprintf(reply.saveName, sizeof reply.saveName, "Evening");
    reply.fromSave = 1, reply.savedTick = 600;
    joinwire::encodeJoinReply(reply, bytes.data());
    seed("join_reply_fuzz", bytes);
    reply = {};
    std::snprintf(reply.mapName, sizeof reply.mapName, "CAMP02.MAP");
    reply.campaignTrack = 2, reply.aiDifficulty = 2;
    joinwire::encodeJoinReply(reply, bytes.data());
    seed("join_reply_fuzz", bytes);
}

// The LAN transport's frames as its encoders write them.
void lanSeeds() {
    tLanSessionInfo info;
    info.tcpPort = 40000;
    info.udpPort = 40001;
    info.players = 2;
    info.maxPlayers = 8;
    info.userOpen = 1;
    info.name = "Game of Host";
    const tBytes reply = encodeEnumReply(info);
    seed("lan_enum_reply_fuzz", reply);
    seed("lan_frame_fuzz", reply);
    tLanJoin join;
    join.tcpPort = 1;
    join.udpPort = 2;
    join.name = "Ann";
    seed("lan_frame_fuzz", encodeJoin(join));
    tLanAccept accept;
    accept.yourId = 3;
    accept.hostId = 1;
    accept.nextId = 4;
    tLanPlayerRecord host;
    host.id = 1;
    host.name = "Host";
    accept.players = {host, host};
    accept.players[1].id = 2;
    seed("lan_frame_fuzz", encodeAccept(accept));
    seed("lan_frame_fuzz", encodeAdded(host, 5));
    seed("lan_frame_fuzz", encodeInts(LANF_HELLO, 2, 77));
    const uint8_t message[6] = {1, 2, 3, 4, 5, 6};
    seed("lan_frame_fuzz", encodeUnreliable(2, message, 6));
    seed("lan_frame_fuzz", encodeFrame(LANF_DATA, message, 6));
    // Streams into a link: a hello from a player nobody knows with frames
    // after it (road 0), a player's data, keep-alives and a forged removal
    // (road 1), and a broken header.
    tBytes pending{0};
    for (const tBytes& frame : {encodeInts(LANF_HELLO, 9, 77), encodeFrame(LANF_KEEPALIVE, nullptr, 0),
                                encodeFrame(LANF_DATA, message, 6)})
        pending.insert(pending.end(), frame.begin(), frame.end());
    seed("lan_link_fuzz", pending);
    tBytes player{1};
    for (const tBytes& frame : {encodeFrame(LANF_DATA, message, 6), encodeFrame(LANF_KEEPALIVE, nullptr, 0),
                                encodeInts(LANF_REMOVED, 1), encodeFrame(LANF_DATA, tBytes(4096, 5).data(), 4096)})
        player.insert(player.end(), frame.begin(), frame.end());
    seed("lan_link_fuzz", player);
    seed("lan_link_fuzz", {1, 'V', 'K', 'L', '1', 9, 0, 0xFF, 0xFF});
}

// Help-key rows: three fields, fewer, and one past its bound.
void helpKeySeeds() {
    seed("help_key_row_fuzz", bytesOf("F1\x02Help\x02Shows this help\x02"));
    seed("help_key_row_fuzz", bytesOf("Ctrl+1\x02\x02Selects group 1"));
    seed("help_key_row_fuzz", bytesOf(std::string(600, 'k') + "\x02m\x02" "desc"));
}

// Each interface block chosen by its selector byte, with four zero bytes.
void interfaceBlockSeeds() {
    for (uint8_t block = 0; block < 7; ++block) seed("interface_blocks_fuzz", {block, 0, 0, 0, 0});
}

// Room messages as the room fuzz target reads them: a flag byte, then
// {sender, uint16 length, bytes} each.
void roomSeeds() {
    auto add = [](tBytes& out, uint8_t sender, const tBytes& message) {
        out.push_back(sender);
        out.push_back(uint8_t(message.size())), out.push_back(uint8_t(message.size() >> 8));
        out.insert(out.end(), message.begin(), message.end());
    };
    auto code = [](int32_t c, tBytes body) {
        tBytes m(4);
        storeLe<int32_t>(m.data(), c);
        m.insert(m.end(), body.begin(), body.end());
        return m;
    };
    tBytes created(40, 0);
    storeLe<int32_t>(created.data(), TRANSPORT_PLAYER_CREATED);
    storeLe<int32_t>(created.data() + 4, 2);
    std::memcpy(created.data() + 8, "Bea", 3);
    tBytes host = {1};
    add(host, 0, created);
    add(host, 2, code(ROOMMSG_JOIN_REQUEST, {}));
    add(host, 2, code(ROOMMSG_SET_POSITION, {0, 1}));
    add(host, 2, code(ROOMMSG_SET_READY, {1}));
    add(host, 2, code(ROOMMSG_CHAT, {'<', 'B', '>', ' ', 'h', 'i', 0}));
    seed("room_messages_fuzz", host);
    host[0] = 3;
    seed("room_messages_fuzz", host);
    tBytes joined = {0};
    tBytes table(106, 0);
    table[0] = 1, table[1] = 2;
    add(joined, 2, code(ROOMMSG_TABLE_JOINED, table));
    add(joined, 2, code(ROOMMSG_REMOVED, {3, 0, 0, 0}));
    tGameSetup setup{};
    setup.slotCount = 2;
    add(joined, 2, code(ROOMMSG_SETTINGS, bytesOfRecord(setup)));
    seed("room_messages_fuzz", joined);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: veskarn-fuzz-seeds <folder>\n", stderr);
        return 2;
    }
    outFolder = argv[1];
    fuzzStartHeap();
    dataFileAndSettingsSeeds();
    tableSeeds();
    typeSeeds();
    commandPageSeeds();
    researchSeeds();
    intelligenceSeeds();
    playerSeeds();
    objectSeeds();
    textSeeds();
    demoSectionSeeds();
    spriteBankSeeds();
    savedStateSeeds();
    routeSeeds();
    mapSeeds();
    filmSeeds();
    protocolSeeds();
    fileTransferSeeds();
    helpKeySeeds();
    interfaceBlockSeeds();
    saveHeaderSeeds();
    orderSeeds();
    mapBodySeeds();
    soundAndFrameSeeds();
    rememberedSeeds();
    stateBlockSeeds();
    terrainSeeds();
    keyBlobSeeds();
    chatSeeds();
    lanSeeds();
    connectionSeeds();
    joinSeeds();
    ravixSeeds();
    roomSeeds();
    return failed ? 1 : 0;
}
