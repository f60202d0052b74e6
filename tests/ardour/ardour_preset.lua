-- Ardour, headless: the VST3 presets it lists for the plug-in, and (with
-- OZO_LOAD_PRESET set) a preset loaded onto the plug-in on a track, with the
-- tone's level after it. Run by ardour_test.sh with ardour7-lua.
local dir = os.getenv ("OZO_SESSION_DIR")
local load = os.getenv ("OZO_LOAD_PRESET")

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (dir, "presets", 48000), "cannot create a session")

for info in ARDOUR.LuaAPI.list_plugins ():iter () do
  if info.name == "OZO Vantrel Guitar" and info.type == ARDOUR.PluginType.VST3 then
    for preset in info:get_presets (false):iter () do
      print ("OZO preset: " .. preset.label .. (preset.user and " (user)" or "") .. (preset.valid and "" or " (invalid)"))
    end
  end
end

if load then
  local track = Session:new_audio_track (2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
  track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "SinGen"), 0, nil, true)
  local proc = ARDOUR.LuaAPI.new_plugin (Session, "OZO Vantrel Guitar", ARDOUR.PluginType.VST3, "")
  assert (not proc:isnil (), "Ardour did not load the VST3")
  track:add_processor_by_index (proc, 1, nil, true)
  ARDOUR.LuaAPI.usleep (2000000)

  local plugin = proc:to_insert ():plugin (0)
  print ("OZO loading " .. load)
  io.stdout:flush ()
  local loaded = plugin:load_preset (plugin:preset_by_label (load))
  print ("OZO loaded: " .. tostring (loaded))
  ARDOUR.LuaAPI.usleep (300000)
  track:peak_meter ():reset_max ()
  ARDOUR.LuaAPI.usleep (300000)
  print (string.format ("OZO level after the preset: %.2f", track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)))
end
close_session ()
