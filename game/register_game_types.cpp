/*
 * Adds the game's behaviour classes to the caller's type registry, one call per class, so that
 * content can name them. Each call takes its class as a template argument, which is why the
 * behaviours' headers are included here and why a new behaviour needs two edits: its include and
 * its line below. The calls hand over nothing but the type; registerAllTypes makes this call last,
 * after the engine modules have added theirs.
 */
#include "game/register_game_types.h"

#include "game/ads/radial_ads_timer.h"
#include "game/ads/rewarded_coins.h"
#include "game/ads/rewarded_revive.h"
#include "game/level_flow/audio_manager.h"
#include "game/level_flow/game_finish_tent.h"
#include "game/level_flow/game_manager.h"
#include "game/level_flow/ground_end_script.h"
#include "game/level_flow/heartly_happy.h"
#include "game/level_flow/level_text_scrpt.h"
#include "game/level_flow/start_again.h"
#include "game/level_objects/add_force_at_random_dir.h"
#include "game/level_objects/barrel_destroyfade.h"
#include "game/level_objects/coin_audio_script.h"
#include "game/level_objects/coin_holder.h"
#include "game/level_objects/coin_particle_system_destroy.h"
#include "game/level_objects/coin_script.h"
#include "game/level_objects/destructable_objects.h"
#include "game/level_objects/killers_colot_change.h"
#include "game/level_objects/propellor.h"
#include "game/level_objects/propellor_holder.h"
#include "game/level_objects/punch_sound.h"
#include "game/level_objects/randomize_audio.h"
#include "game/level_objects/star_shine.h"
#include "game/level_objects/tnt_script.h"
#include "game/level_objects/water_effect.h"
#include "game/menu/cactus_manager_main_menu.h"
#include "game/menu/level_select_manager.h"
#include "game/menu/main_camera_script.h"
#include "game/menu/main_menu_manager.h"
#include "game/menu/storebutton_behaviour.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/player/camera_script.h"
#include "game/player/cursor_time_out_slider.h"
#include "game/player/effector_object.h"
#include "game/player/face_change_collsion.h"
#include "game/player/joint_break.h"
#include "game/player/line_rend_between_cursor_and_player.h"
#include "game/player/parallax.h"
#include "game/power_ups/bubble.h"
#include "game/power_ups/car_script.h"
#include "game/power_ups/power_up_sliders.h"
#include "game/settings/game_settings.h"
#include "game/store/cars_shop_changer.h"
#include "game/store/player_shop_changer.h"
#include "game/store/store_manager.h"
#include "platform/core/reflection.h"

// One line per behaviour class, grouped by subsystem.
void registerGameTypes(td::TypeRegistry& types) {
  // Level flow
  types.add<AudioManager>();
  types.add<GameFinishTent>();
  types.add<GameManager>();
  types.add<GroundEndScript>();
  types.add<HeartlyHappy>();
  types.add<LevelTextScrpt>();
  types.add<StartAgain>();
  // Persistence
  types.add<PersistanceManager>();
  // Its values live in the preferences: each GameSettings reads volumes, mute and fullscreen back
  // when it is created, so a scene that should start with the player's settings needs one in its
  // content.
  types.add<GameSettings>();
  // Player control
  types.add<Camera_Script>();
  types.add<cursorTimeOutSlider>();
  types.add<Effector_Object>();
  types.add<FaceChangeCollsion>();
  types.add<JointBreak>();
  types.add<LineRend_betweenCursorAndPlayer>();
  types.add<Parallax>();
  // Power-ups
  types.add<bubble>();
  types.add<CarScript>();
  // The same class serves the bubble's bar and the car's; the instance's _isBubble flag tells them
  // apart, so one registration is enough.
  types.add<PowerUpSliders>();
  // Level objects: coins, destructibles and TNT
  types.add<BarrelDestroyfade>();
  types.add<CoinAudioScript>();
  types.add<coinHolder>();
  types.add<coinParticleSystemDestroy>();
  types.add<coinScript>();
  types.add<DestructableObjects>();
  types.add<tntScript>();
  // Level objects: hazards, movers and ambient effects
  types.add<AddForceAtRandomDir>();
  types.add<KillersColotChange>();
  types.add<Propellor>();
  types.add<propellorHolder>();
  types.add<punchSound>();
  types.add<RandomizeAudio>();
  types.add<Star_Shine>();
  types.add<Water_Effect>();
  // Rewarded adverts
  types.add<RadialAdsTimer>();
  types.add<Rewarded_Coins>();
  types.add<Rewarded_Revive>();
  // Main menu
  types.add<CactusManagerMainMenu>();
  types.add<MainCameraScript>();
  types.add<MainMenuManager>();
  types.add<LevelSelectManager>();
  types.add<StorebuttonBehaviour>();
  // Store
  types.add<StoreManager>();
  // The carousel logic sits in the ShopChanger template, which has no line of its own: content
  // names one of the two final classes, and each brings its record type, file name and index
  // field.
  types.add<carsShopChanger>();
  // Shares ShopChanger's code with carsShopChanger but saves to its own file, so a change to the
  // template reaches both stores.
  types.add<playerShopChanger>();
}
