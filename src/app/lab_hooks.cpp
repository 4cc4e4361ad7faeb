// The research tree's laboratory hooks: which labs may research, and putting
// a lab on a research or on automatic choice.
#include "app/lab_hooks.h"

#include "base/const_table.h"
#include "battle/panels/lab_panel.h"
#include "battle/input/command_orders.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_settings.h"
#include "objects/command_pages.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "world/economy/research_tree.h"

namespace {

tObject* liveObject(uint16_t id) {
    return isObjectIdInRange(id) && objectLists && objectLists->isLive(id) ? &objectPool[id] : nullptr;
}

// A laboratory of either side standing in its research state.
tObject* workingLab(uint16_t id) {
    tObject* o = liveObject(id);
    return o && (o->tipo == 19 || o->tipo == 44) && o->state == ST_RESEARCH ? o : nullptr;
}

// The panel shows what the lab works on only while no order or command of
// its own is on the way, so a click in flight is not overwritten.
bool panelFollows(const tObject& lab) { return lab.contOrders == 0 && lab.get<uint8_t>(OFS_PROD_PENDING) == 0; }

void beginLabResearch(uint16_t id, int32_t target, int32_t step) {
    tObject* lab = workingLab(id);
    if (!lab) return;
    lab->flags = (lab->flags & ~OBJF_READY) | OBJF_STATUS_DIRTY;
    lab->statusFlags |= STATUSF_LOOK_CHANGED;
    lab->set<int32_t>(OFS_LAB_GOAL, target);
    lab->set<int32_t>(OFS_LAB_STEP, step);
    lab->set<uint8_t>(OFS_LAB_RESEARCHING, 1);
    lab->order = tOrder{ORDEM_RESEARCH, 0, 0, uint16_t(target), PATH_NONE};
    if (!panelFollows(*lab)) return;
    lab->set<int32_t>(OFS_LAB_GOAL_SHOWN, target);
    lab->set<int32_t>(OFS_LAB_STEP_SHOWN, step);
}

void setLabAutomatic(uint16_t id) {
    tObject* lab = workingLab(id);
    if (!lab) return;
    lab->set<uint8_t>(OFS_LAB_AUTO, 1);
    if (!panelFollows(*lab)) return;
    lab->set<int32_t>(OFS_LAB_GOAL_SHOWN, lab->get<int32_t>(OFS_LAB_GOAL));
    lab->set<int32_t>(OFS_LAB_STEP_SHOWN, lab->get<int32_t>(OFS_LAB_STEP));
    lab->abilityBytes[1] = 1;  // the shown automatic flag
}

// The lab panel's rectangle: 16-bit constants 80..83 (x, y, width, height).
void markLabPanelRect() {
    if (graphicsLib && constants) graphicsLib->addDirtyRect(constant16(80), constant16(81), constant16(82), constant16(83));
}

// The local player's research changed: the list of the kind is built again
// with its filter (opening a list page builds it anew in any case).
void rebuildLabList(int32_t labKind) {
    if (labPanel) labPanel->buildResearchList(labPanel->listUnitType(), labKind);
}

int32_t typeCommandPage(int32_t type, int32_t page, uint16_t* out) {
    const tCommandPage& p = commandPage(type, page);
    for (int32_t i = 0; i < p.count; ++i) out[i] = p.ids[i];
    return p.count;
}

// The side panel's lab pages come from the battle's lab panel; without one
// (no battle screen) the pages are empty.
void installSidePanelLabHooks() {
    sidePanelHooks.commandPage = typeCommandPage;
    sidePanelHooks.labCommands = [](uint16_t lab, int32_t page, uint16_t* out) {
        return labPanel ? int32_t(labPanel->getLabCommands(lab, page, out)) : 0;
    };
    sidePanelHooks.labFixedCommands = [](uint16_t lab, uint16_t* out) {
        return labPanel ? int32_t(labPanel->getLabFixedCommands(lab, out)) : 0;
    };
    sidePanelHooks.refreshLabRows = [](int32_t labKind) {
        if (labPanel) labPanel->refreshListRows(labKind);
    };
    sidePanelHooks.refreshButtonTexts = [](const uint8_t* playerSet) {
        if (labPanel) labPanel->refreshButtonTexts(playerSet);
    };
    // The unit panel's settings and help-key pages: opening page 6, its
    // buttons and the exit point picked on the map or the minimap.
    sidePanelHooks.refreshSettingsPage = refreshUnitPanelSettingsPage;
    // The settings controls first; the kind lines (312..317) narrow the
    // selection and 407 centres on its next object.
    commandLinks.unitPanelControl = [](int32_t button) {
        if (unitPanelSettingsControl(button) || !unitPanel) return;
        if (button >= 312 && button <= 317) unitPanel->selectFromLine(button);
        if (button == 407) unitPanel->centreOnNextSelected();
    };
    commandLinks.setExit = unitPanelSetExit;
}

}  // namespace

void installLabHooks() {
    installSidePanelLabHooks();
    researchTreeHooks.labPlayer = [](uint16_t id) {
        const tObject* lab = workingLab(id);
        return lab ? int32_t(lab->player) : -1;
    };
    researchTreeHooks.objectPlayer = [](uint16_t id) {
        const tObject* o = liveObject(id);
        return o ? int32_t(o->player) : -1;
    };
    researchTreeHooks.labIsResearching = [](uint16_t id) {
        const tObject* lab = workingLab(id);
        return lab && lab->get<uint8_t>(OFS_LAB_RESEARCHING) ? 1 : 0;
    };
    researchTreeHooks.beginLabResearch = beginLabResearch;
    researchTreeHooks.setLabAutomatic = setLabAutomatic;
    researchTreeHooks.labListChanged = rebuildLabList;
    researchTreeHooks.markLabPanelDirty = markLabPanelRect;
}
