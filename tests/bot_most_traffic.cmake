# The bot plays all five levels on a phone of 8192 MB with the traffic slider at its top (20),
# the heaviest traffic a player can choose. The save is prepared by a QA script on a fresh data
# folder ("Traffic" 1: the player chose the intensity, so the menu keeps it), then the bot plays
# on that folder and must deliver every level with a fraction MARGIN of its countdown left
# (tests/bot/with_margin.sh). Seed 7 is a run whose truck used to wait behind a queue at a junction
# that let one car through at a time, and got tipped over by a car pulling out in front of it.
# cmake -DTRUCKGAME=<binary> -DWORK_DIR=<folder> -DSEED=<n> -DMARGIN=<fraction> -DWITH_MARGIN=<script>
#       -P bot_most_traffic.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/most_traffic.qa" "set-key int Traffic 1\nset-key int TrafficIntensity 20\nexpect-key int TrafficIntensity 20\n")
execute_process(COMMAND "${TRUCKGAME}" --headless --data-dir "${WORK_DIR}/save" --memory-mb 8192
                        --script "${WORK_DIR}/most_traffic.qa"
                RESULT_VARIABLE seeded)
if(NOT seeded EQUAL 0)
    message(FATAL_ERROR "could not prepare the save with the most traffic (exit ${seeded})")
endif()
execute_process(COMMAND "${WITH_MARGIN}" "${MARGIN}" "${TRUCKGAME}" --headless --autoplay --data-dir "${WORK_DIR}/save"
                        --memory-mb 8192 --seed "${SEED}"
                RESULT_VARIABLE played)
if(NOT played EQUAL 0)
    message(FATAL_ERROR "seed ${SEED}: the bot did not deliver all five levels with the most traffic, "
                        "each with ${MARGIN} of its countdown left (exit ${played})")
endif()
