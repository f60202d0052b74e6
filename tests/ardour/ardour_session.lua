-- Ardour, headless: the plug-in in both formats on the three kinds of audio
-- track a user makes (stereo; mono with strict I/O, as the Add Track dialog
-- sets it; mono without), a 1 kHz tone from Ardour's own SinGen ahead of it,
-- the level after it read from the track's meter: at two Output Gain
-- settings, with the plug-in's own bypass, with Ardour's deactivate, and
-- again in the saved session loaded back. Run by ardour_test.sh with
-- ardour7-lua; the script's arguments come from the environment.
local dir = os.getenv ("OZO_SESSION_DIR")
local lv2_uri = os.getenv ("OZO_LV2_URI")
local failures = 0

local function report (key, value) print ("OZO " .. key .. ": " .. tostring (value)) end

local function check (ok, what)
  if not ok then
    failures = failures + 1
    print ("FAIL " .. what)
  end
end

-- How each format carries the parameters: the VST3 as plug-in parameters in
-- 0..1, the LV2 as properties in their own units.
-- The plug-in's own bypass is its "Bypass" parameter on the VST3; on the
-- LV2 it is the plug-in's enabled port (JUCE's wrapper sets the footswitch
-- from that port on every block, so the "Bypass" property does nothing).
local formats = {
  { name = "VST3", type = ARDOUR.PluginType.VST3, id = "OZO Vantrel Guitar", minus6 = 0.3, minus12 = 0.1,
    bypass = { label = "Bypass", on = 1, off = 0 } },
  { name = "LV2", type = ARDOUR.PluginType.LV2, id = lv2_uri, minus6 = -6.0, minus12 = -12.0,
    bypass = { label = "Enabled", on = 0, off = 1 } },
}
local kinds = {
  { name = "stereo", inputs = 2, strict = true },
  { name = "mono-strict", inputs = 1, strict = true },
  { name = "mono-loose", inputs = 1, strict = false },
}

local function control (proc, label)
  local auto = proc:to_automatable ()
  for p in auto:all_automatable_params ():iter () do
    local ctl = auto:automation_control (p, false)
    if ctl:desc ().label == label then return ctl end
  end
  assert (false, "no control labelled " .. label)
end

local function set (proc, label, value)
  control (proc, label):set_value (value, PBD.GroupControlDisposition.NoGroup)
end

-- The tone's peak after the plug-in, in dBFS, once the change has settled.
local function level (track)
  ARDOUR.LuaAPI.usleep (300000)
  track:peak_meter ():reset_max ()
  ARDOUR.LuaAPI.usleep (300000)
  return track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
end

local function near (a, b) return math.abs (a - b) < 0.15 end

local function plugin_of (track)
  return track:nth_plugin (1) -- after the tone
end

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (dir, "guitar", 48000), "cannot create a session")

-- Every track first: the tone generator eases its level in over a second or
-- two, so all of them settle together before the first reading.
local tracks = {}
for _, f in ipairs (formats) do
  for _, k in ipairs (kinds) do
    local name = f.name .. " " .. k.name
    local track = Session:new_audio_track (k.inputs, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
    track:set_strict_io (k.strict)
    assert (track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "SinGen"), 0, nil, true) == 0, "cannot add the tone")
    local proc = ARDOUR.LuaAPI.new_plugin (Session, f.id, f.type, "")
    assert (not proc:isnil (), "Ardour did not load the " .. f.name)
    assert (track:add_processor_by_index (proc, 1, nil, true) == 0, "cannot add the " .. f.name .. " to the track")
    if k.name == "stereo" then
      local insert = proc:to_insert ()
      report (f.name .. " name", insert:plugin (0):name ())
      report (f.name .. " maker", insert:plugin (0):maker ())
      report (f.name .. " latency", insert:signal_latency ())
    end
    tracks[#tracks + 1] = { name = name, track = track, proc = proc, format = f }
  end
end
ARDOUR.LuaAPI.usleep (3000000)

local before = {}
for _, t in ipairs (tracks) do
  local track, proc, name = t.track, t.proc, t.name
  proc:deactivate ()
  local tone = level (track)
  proc:activate ()
  local at0 = level (track)
  set (proc, "Output Gain", t.format.minus6)
  local at6 = level (track)
  local bypass = t.format.bypass
  set (proc, bypass.label, bypass.on)
  local bypassed = level (track)
  set (proc, bypass.label, bypass.off)

  print (string.format ("OZO %-17s tone %7.2f  out 0 dB %7.2f  out -6 dB %7.2f  bypass %7.2f", name, tone, at0 - tone, at6 - tone, bypassed - tone))
  check (near (tone, -18), name .. ": the tone (SinGen's -18 dBFS) does not pass the deactivated plug-in")
  check (near (at0, tone), name .. ": Output Gain 0 dB does not pass the tone unchanged")
  check (near (at6, tone - 6), name .. ": Output Gain -6 dB is not 6 dB down")
  check (near (bypassed, tone), name .. ": the plug-in's bypass does not pass the tone")
  before[name] = tone
end

-- What Ardour makes of the parameters: the names it lists for each format,
-- and Output Gain automated (-12 dB while the transport rolls).
local names = {}
for _, t in ipairs (tracks) do
  if string.find (t.name, "stereo") then
    local listed = {}
    local auto = t.proc:to_automatable ()
    for p in auto:all_automatable_params ():iter () do
      local label = auto:automation_control (p, false):desc ().label
      if label ~= "Enabled" and label ~= "Free Wheeling" then listed[#listed + 1] = label end
    end
    names[t.format.name] = table.concat (listed, ", ")
    report (t.format.name .. " parameters", names[t.format.name])

    local gain = control (t.proc, "Output Gain")
    gain:alist ():add (Temporal.timepos_t (0), t.format.minus12, false, false)
    gain:alist ():add (Temporal.timepos_t (48000 * 600), t.format.minus12, false, false)
    gain:set_automation_state (ARDOUR.AutoState.Play)
    t.automated = gain
  end
end
check (names["VST3"] == names["LV2"], "the LV2 does not list the VST3's parameters")

Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
for _, t in ipairs (tracks) do
  if t.automated then
    local automated = level (t.track)
    print (string.format ("OZO %-17s automated to -12 dB %7.2f", t.name, automated - before[t.name]))
    check (near (automated, before[t.name] - 12), t.name .. ": Output Gain does not follow its automation")
  end
end
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
for _ = 1, 50 do
  if not Session:transport_rolling () then break end
  ARDOUR.LuaAPI.usleep (100000)
end
for _, t in ipairs (tracks) do
  if t.automated then
    t.automated:set_automation_state (ARDOUR.AutoState.Off)
    t.automated:alist ():clear_list ()
    set (t.proc, "Output Gain", t.format.minus6)
    check (near (level (t.track), before[t.name] - 6), t.name .. ": Output Gain does not return to -6 dB after its automation")
  end
end

Session:save_state ("", false, false, false, false, false)
close_session ()

assert (load_session (dir, "guitar"), "cannot load the saved session")
ARDOUR.LuaAPI.usleep (3000000)
for _, t in ipairs (tracks) do
  local name, tone = t.name, before[t.name]
  local track = Session:route_by_name (name)
  local proc = plugin_of (track)
  check (not proc:isnil (), name .. ": the plug-in is gone from the reloaded session")
  if not proc:isnil () then
    local reloaded = level (track)
    print (string.format ("OZO %-17s reloaded, out -6 dB %7.2f", name, reloaded - tone))
    check (near (reloaded, tone - 6), name .. ": the reloaded session does not sound as it was saved")
    if name == "LV2 stereo" then report ("LV2 latency after reload", proc:to_insert ():signal_latency ()) end
  end
end
close_session ()

if failures == 0 then print ("OZO all checks passed") end
