#pragma once

class QStyle;

namespace zorvia {

// The look of a captioned frame on the classic desktop: the border runs through the middle of
// the caption, which is cut out of it near the left corner. The toolkit's own frames put the
// caption above the border, which would run the border through the controls laid out in twips
// from the frame's top edge. Text boxes and hotkey boxes take it too, for an edge that shows in
// any theme. Shared by all of them; lives as long as the program.
QStyle* FrameStyle();

}  // namespace zorvia
