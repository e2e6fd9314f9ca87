/*
 * Owns one layer per slot and paints a range of slots in ascending index order, passing over empty
 * ones.
 */
#include "MDIChildWnd/ChartLayers.h"

void ChartLayerTable::set(ChartLayerSlot slot, std::unique_ptr<ChartLayer> layer) {
    layers[static_cast<std::size_t>(slot)] = std::move(layer);
}

ChartLayer* ChartLayerTable::get(ChartLayerSlot slot) const { return layers[static_cast<std::size_t>(slot)].get(); }

CanvasPainter::CanvasPainter(const ChartCanvas& canvas) : QPainter(&canvas.device()) {
    // Setting an empty region as the clip would suppress all painting, while an empty part means
    // the whole canvas.
    if (!canvas.part().isEmpty()) setClipRegion(canvas.part());
}

void ChartLayerTable::paint(ChartLayerSlot first, ChartLayerSlot last, const ChartCanvas& target, MCW& window) const {
    for (auto i = static_cast<std::size_t>(first); i <= static_cast<std::size_t>(last); ++i)
        if (layers[i]) layers[i]->paint(target, window);
}
