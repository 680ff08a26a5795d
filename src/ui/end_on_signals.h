// SPDX-License-Identifier: Apache-2.0
#pragma once

class QWidget;

namespace lumivane {

// SIGTERM, SIGHUP and SIGINT close `window` on its own thread, exactly as its close button
// does (a recording under way is saved whole, a hold ends, the generator's universes get
// their zero frames), and then end the event loop, dialogs open or not. A second signal
// within a few seconds ends the program at once (platform/ending_signals.h).
void end_on_signals(QWidget& window);

}  // namespace lumivane
