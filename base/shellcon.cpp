// The console program draws no live view: its hooks do nothing, and it prints no run banners.
#include "base/shellsvc.h"

int ViewBeginAnalysis(int, const char *) { return 0; }
int ViewRunBanner(const char *) { return 0; }
void ViewPlotBanner(const char *) {}
WordList *ViewReadDeckCards() { return nullptr; }
void ViewResetTiles() {}
void ViewSetAnalysisType(int) {}
void ViewSyncPlot() {}
void ViewHideExpressionTiles() {}
void ViewEvalExpressionTiles() {}
int ViewHasVector(const char *) { return 0; }
void ViewSetVscale(double) {}
void ViewSetIscale(double) {}
void ViewSetLogscale(double) {}
void ViewUpdatePoint(Plot *, int) {}
void com_view(WordList *) {}
void com_points(WordList *) {}
void com_nopoints(WordList *) {}
