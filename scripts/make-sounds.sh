#!/usr/bin/env bash
# Synthesizes the game's sound clips with sox and writes them as WAV (mono, 22050 Hz,
# 16-bit PCM) into ROOT/assets/audio/ (ROOT: the repository holding this script, or the folder
# given):
#
#   scripts/make-sounds.sh [ROOT]
#
# Every clip is built from sox's own generators (tones, sweeps, noise) and effects; nothing is
# recorded or downloaded. sox runs in its repeatable mode (-R: noise from a fixed seed) and
# without dither (-D), so two runs write identical files.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/..}/assets/audio"
if ! command -v sox >/dev/null 2>&1; then
  echo "make-sounds: sox is not installed (it is in deps/debian-packages.txt: apt-get install sox)" >&2
  exit 1
fi
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

format=(-r 22050 -c 1 -b 16 -e signed-integer)
sx() { sox -V1 -R -D "$@"; }
# tone FILE SYNTH-ARGS...: a new clip from sox's generators
tone() { local file=$1; shift; sx -n "${format[@]}" "$file" synth "$@"; }
# fx IN OUT EFFECTS...: a clip through effects
fx() { local in=$1 to=$2; shift 2; sx "$in" "${format[@]}" "$to" "$@"; }
# mix OUT IN...: clips played together
mix() { local to=$1; shift; sx -m "$@" "${format[@]}" "$to"; }
# chain OUT IN...: clips one after another
chain() { local to=$1; shift; sx "$@" "${format[@]}" "$to"; }
# finish IN NAME PEAK-DB: normalised to its peak level and written out
finish() { fx "$1" "$out/$2.wav" gain -n "$3"; }
# vibrato SECONDS CENTS HALF-PERIOD: the arguments of a bend that wobbles the pitch
vibrato() {
  local seconds=$1 cents=$2 half=$3 t=0 args=()
  while awk "BEGIN{exit !($t + 2 * $half <= $seconds)}"; do
    args+=("0,$cents,$half" "0,-$cents,$half")
    t=$(awk "BEGIN{print $t + 2 * $half}")
  done
  echo "${args[@]}"
}

# --- The truck ----------------------------------------------------------------------------

# Engine hum, a seamless 1 s loop: every partial and the tremolo repeat a whole number of
# times a second, and the second second is kept so the filters have settled.
tone e1.wav 2 sawtooth 50
tone e2.wav 2 square 25
tone e3.wav 2 sine 100
mix e.wav e1.wav e2.wav e3.wav
fx e.wav e_loop.wav lowpass 500 tremolo 10 30 trim 1 1
finish e_loop.wav engine_loop -3

# Horn: two square tones a third apart.
tone h1.wav 0.7 square 370
tone h2.wav 0.7 square 466
mix h.wav h1.wav h2.wav
fx h.wav h_soft.wav lowpass 2000 fade t 0.02 0.7 0.1
finish h_soft.wav horn -2

# Crash into an obstacle: a noise burst and an inharmonic metal clang.
tone c1.wav 0.7 whitenoise
fx c1.wav c1f.wav lowpass 3000 fade q 0.002 0.7 0.65
tone c2.wav 0.7 sine 310
tone c3.wav 0.7 sine 475
tone c4.wav 0.7 sine 733
mix c_metal.wav c2.wav c3.wav c4.wav
fx c_metal.wav c_metalf.wav fade q 0.002 0.7 0.6
mix c.wav c1f.wav c_metalf.wav
fx c.wav c_drive.wav overdrive 5
finish c_drive.wav crash -1

# --- Footsteps, 0.8 s loops of four steps -------------------------------------------------

# A hoof: a knock that drops in pitch over a click of filtered noise.
hoof() {  # hoof FILE HIGH-HZ LOW-HZ VOLUME
  tone "k_$1" 0.09 pinknoise
  fx "k_$1" "kn_$1" bandpass 1400 1.5q
  tone "t_$1" 0.09 sine "$2-$3"
  mix "m_$1" "kn_$1" "t_$1"
  fx "m_$1" "$1" fade q 0.002 0.09 0.08 vol "$4" pad 0 0.11 trim 0 0.2
}
hoof step1.wav 320 130 1.0
hoof step2.wav 280 120 0.6
hoof step3.wav 300 125 0.9
hoof step4.wav 270 115 0.55
chain hooves.wav step1.wav step2.wav step3.wav step4.wav
finish hooves.wav footsteps_hooves -4

# A paw: a soft thump of low noise with a faint claw tick.
paw() {  # paw FILE VOLUME
  tone "p_$1" 0.06 brownnoise
  fx "p_$1" "pf_$1" lowpass 700 fade q 0.004 0.06 0.05
  tone "c_$1" 0.06 whitenoise
  fx "c_$1" "cf_$1" highpass 4000 fade q 0.001 0.06 0.055 vol 0.15
  mix "m_$1" "pf_$1" "cf_$1"
  fx "m_$1" "$1" vol "$2" pad 0 0.14 trim 0 0.2
}
paw paw1.wav 1.0
paw paw2.wav 0.7
paw paw3.wav 0.9
paw paw4.wav 0.65
chain paws.wav paw1.wav paw2.wav paw3.wav paw4.wav
finish paws.wav footsteps_paws -8

# --- Animal calls --------------------------------------------------------------------------

# Horse neigh: a high nasal whinny that wobbles and slides down, then two lower huffs.
tone n1.wav 1.2 sawtooth 950-520
# shellcheck disable=SC2046
fx n1.wav n1v.wav bend -f 80 $(vibrato 1.2 90 0.0625)
fx n1v.wav n1f.wav highpass 400 lowpass 4000 tremolo 16 40 fade q 0.06 1.2 0.4
tone n2.wav 0.14 sawtooth 340-300
fx n2.wav n2f.wav lowpass 1500 fade q 0.01 0.14 0.1 pad 0.03 0.02
chain neigh.wav n1f.wav n2f.wav n2f.wav
finish neigh.wav horse_neigh -2

# Lion roar: a low growling sweep with rough noise, swelling and dying away.
tone r1.wav 1.6 sawtooth 95-60
tone r2.wav 1.6 brownnoise
mix r.wav r1.wav r2.wav
fx r.wav r_growl.wav overdrive 15 lowpass 700 tremolo 28 50 fade q 0.35 1.6 0.7
finish r_growl.wav lion_roar -1

# Sheep bleat: "baa", a bright buzz with a fast tremble.
tone s1.wav 0.9 sawtooth 360-320
# shellcheck disable=SC2046
fx s1.wav s1v.wav bend -f 80 $(vibrato 0.9 60 0.0625)
fx s1v.wav s1f.wav highpass 300 lowpass 2500 tremolo 9 60 fade q 0.05 0.9 0.35
finish s1f.wav sheep_bleat -3

# Cow moo: a low buzz through a closed mouth that rises a little and sinks.
tone m1.wav 1.6 sawtooth 140-105
fx m1.wav m1b.wav bend -f 50 0,100,0.3 0.5,-250,0.7
fx m1b.wav m1f.wav lowpass 450 fade q 0.25 1.6 0.5
finish m1f.wav cow_moo -2

# Buffalo grunt: lower and rougher than the cow.
tone g1.wav 0.9 sawtooth 85-70
tone g2.wav 0.9 brownnoise
mix g.wav g1.wav g2.wav
fx g.wav g_grunt.wav overdrive 10 lowpass 350 tremolo 20 40 fade q 0.1 0.9 0.35
finish g_grunt.wav buffalo_grunt -2

# Deer call: a short high bleat.
tone d1.wav 0.55 sine 1150-800
tone d2.wav 0.55 sawtooth 575-400
fx d2.wav d2q.wav vol 0.3
mix d.wav d1.wav d2q.wav
fx d.wav d_call.wav tremolo 18 30 lowpass 3500 fade q 0.03 0.55 0.25
finish d_call.wav deer_call -3

# Dog bark: two barks, a sharp falling buzz through a throat filter.
bark() {  # bark FILE HIGH-HZ LOW-HZ
  tone "b_$1" 0.16 sawtooth "$2-$3"
  tone "bn_$1" 0.16 pinknoise
  fx "bn_$1" "bnq_$1" vol 0.5
  mix "bm_$1" "b_$1" "bnq_$1"
  fx "bm_$1" "$1" overdrive 10 bandpass 900 0.7q fade q 0.005 0.16 0.12 pad 0 0.1
}
bark bark1.wav 520 280
bark bark2.wav 480 260
chain barks.wav bark1.wav bark2.wav
finish barks.wav dog_bark -1

# --- Actions -------------------------------------------------------------------------------

# Kick: a swish of air, then a thud.
tone w.wav 0.18 pinknoise
fx w.wav wf.wav bandpass 1000 0.5q fade q 0.12 0.18 0.04 vol 0.5
tone t1.wav 0.25 sine 110-40
tone t2.wav 0.25 brownnoise
fx t2.wav t2q.wav vol 0.6
mix t.wav t1.wav t2q.wav
fx t.wav tf.wav lowpass 400 fade q 0.002 0.25 0.22
chain kick.wav wf.wav tf.wav
finish kick.wav kick -1

# Rear-up: a snort, then a short, high whinny.
tone u1.wav 0.22 pinknoise
fx u1.wav u1f.wav bandpass 700 1q tremolo 30 60 fade q 0.02 0.22 0.12
tone u2.wav 0.5 sawtooth 1050-700
# shellcheck disable=SC2046
fx u2.wav u2v.wav bend -f 80 $(vibrato 0.5 80 0.0625)
fx u2v.wav u2f.wav highpass 400 lowpass 4000 tremolo 14 40 fade q 0.04 0.5 0.25
chain up.wav u1f.wav u2f.wav
finish up.wav rear_up -2

# --- Interface -----------------------------------------------------------------------------

# Button click: a tick.
tone k1.wav 0.035 sine 2000
tone k2.wav 0.035 whitenoise
fx k2.wav k2q.wav vol 0.3
mix k.wav k1.wav k2q.wav
fx k.wav kf.wav fade q 0.001 0.035 0.03
finish kf.wav click -4

# note FILE SECONDS WAVE HZ: one note with a quick rise and a tail
note() { tone "$1.raw.wav" "$2" "$3" "$4"; fx "$1.raw.wav" "$1" fade q 0.005 "$2" "$(awk "BEGIN{print $2 * 0.7}")"; }

# Success: a rising major arpeggio ending on a chord.
note s_c5.wav 0.14 triangle 523.25
note s_e5.wav 0.14 triangle 659.25
note s_g5.wav 0.14 triangle 783.99
note j_c6.wav 0.7 triangle 1046.5
note j_g5.wav 0.7 triangle 783.99
note j_e5.wav 0.7 triangle 659.25
mix s_chord.wav j_c6.wav j_g5.wav j_e5.wav
chain success.wav s_c5.wav s_e5.wav s_g5.wav s_chord.wav
finish success.wav success -2

# Failure: a falling minor line, the last note wavering.
note f_g4.wav 0.2 square 392
note f_eb4.wav 0.2 square 311.13
note f_c4.wav 0.2 square 261.63
note f_b3.wav 0.7 square 246.94
fx f_b3.wav f_b3w.wav tremolo 6 50
chain failure_raw.wav f_g4.wav f_eb4.wav f_c4.wav f_b3w.wav
fx failure_raw.wav failure_soft.wav lowpass 1500
finish failure_soft.wav failure -2

# Time up: three quick beeps, then a long low buzz.
tone beep.raw.wav 0.1 square 880
fx beep.raw.wav beep.wav fade q 0.005 0.1 0.02 pad 0 0.08
tone buzz.raw.wav 0.6 square 440
fx buzz.raw.wav buzz.wav fade q 0.01 0.6 0.3
chain time_up_raw.wav beep.wav beep.wav beep.wav buzz.wav
fx time_up_raw.wav time_up_soft.wav lowpass 3000
finish time_up_soft.wav time_up -2
