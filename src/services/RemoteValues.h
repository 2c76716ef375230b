#pragma once
// The remote configuration's values at one moment, as the game holds them: start-up takes them once the
// configuration has settled and passes them down. The defaults are the values at program start.
namespace Mahjong {

struct RemoteValues {
  int music = 0;                // "config_music": an index into the music names
  int tileSet = 0;              // "config_tile_set"
  int interAdInterval = 1;      // "config_inter_ad_interval"
  int interAdStart = 3;         // "config_inter_ad_start"
  int ratingInterval = 5;       // "config_rating_interval"
  int ratingStart = 2;          // "config_rating_start"
  int showBannerDuration = 10;  // "show_banner_duration", seconds
  int autoHintTime = 15;        // "auto_hint_time", seconds
  bool fetched = false;         // the values were really fetched from the service this run
};

}  // namespace Mahjong
