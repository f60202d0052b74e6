-- Ardour, headless: a session with a guitar track, the LV2 plug-in on it,
-- saved and loaded again. Run by ardour_test.sh with ardour7-lua; the
-- script argument values come from the environment.
local dir = os.getenv ("OZO_SESSION_DIR")
local uri = os.getenv ("OZO_LV2_URI")

local function report (key, value) print ("OZO " .. key .. ": " .. tostring (value)) end

local function describe (insert)
  local plugin = insert:plugin (0)
  report ("name", plugin:name ())
  report ("maker", plugin:maker ())
  report ("uri", plugin:unique_id ())
  report ("latency", insert:signal_latency ())
end

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (dir, "guitar", 48000), "cannot create a session")

local track = Session:new_audio_track (2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local processor = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
assert (not processor:isnil (), "Ardour did not load " .. uri)
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot add the plug-in to the track")
describe (processor:to_insert ())

Session:save_state ("", false, false, false, false, false)
close_session ()

assert (load_session (dir, "guitar"), "cannot load the saved session")
local reloaded = Session:route_by_name ("Guitar"):nth_plugin (0)
assert (not reloaded:isnil (), "the plug-in is gone from the reloaded session")
report ("reloaded", reloaded:name ())
describe (reloaded:to_insert ())
close_session ()
