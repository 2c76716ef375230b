#include "app/AppContext.h"

#include "engine/Application.h"

namespace Mahjong {

AppContext::AppContext(Application& application, Database& store)
    : app(application),
      assets(application.GetAssets()),
      canvas(application.Canvas()),
      progress(store),
      audio(application.GetAudio()),
      aspect(application.Canvas()) {}

Scheduler& AppContext::Routines() const {
  return app.Routines();
}

}  // namespace Mahjong
