-- The interpreter benchmark's three computations in Lua 5.4, with the same sizes:
--   lua5.4 loops.lua <loop count N> <array passes M> <fibonacci n>
-- Prints the seconds each took, one per line: loop, array, fibonacci.

local function fib(n)
    if n < 2 then
        return n
    end
    return fib(n - 1) + fib(n - 2)
end

local count, passes, n = tonumber(arg[1]), tonumber(arg[2]), tonumber(arg[3])

local start = os.clock()
local s = 0.0
for i = 0, count - 1 do
    s = s + i * 0.5
end
print(os.clock() - start)

start = os.clock()
local a = {}
for j = 0, 999 do
    a[j] = 0.0
end
for k = 0, passes - 1 do
    for j = 0, 999 do
        a[j] = a[j] + j
    end
end
print(os.clock() - start)

start = os.clock()
fib(n)
print(os.clock() - start)
